-- A history as the first layout kept it: runs with their whole document as
-- JSON text, no summaries, no readings.
PRAGMA user_version = 1;
CREATE TABLE drives(
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL,
  model TEXT NOT NULL DEFAULT '',
  serial TEXT NOT NULL DEFAULT '',
  path TEXT NOT NULL DEFAULT '',
  first_seen INTEGER NOT NULL,
  last_seen INTEGER NOT NULL);
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  drive INTEGER NOT NULL REFERENCES drives(id) ON DELETE CASCADE,
  test TEXT NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER NOT NULL,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  document TEXT);
INSERT INTO drives VALUES(1, 'serial:KVX DISK 1000/S1', 'serial', 'KVX DISK 1000', 'S1', '/dev/sda',
                          1764547200, 1764633600);
INSERT INTO runs VALUES(1, 1, 'bench', 1764547200000, 1764547260000, 'korvex', '0.1',
  '{"schema":"korvex-report/1","program":{"name":"korvex","version":"0.1"},"test":"bench","started":"2025-12-01T00:00:00.000Z","ended":"2025-12-01T00:01:00.000Z","outcome":"completed","result":{"mode":"read","block_bytes":65536,"transfer":{"completed":true,"samples":[{"position_percent":0,"rate_bytes_per_s":150000000},{"position_percent":100,"rate_bytes_per_s":90000000}],"average_bytes_per_s":120000000,"minimum_bytes_per_s":90000000,"maximum_bytes_per_s":150000000},"access":{"average_us":12000},"burst_bytes_per_s":200000000}}');
INSERT INTO runs VALUES(2, 1, 'scan', 1764633500000, 1764633600000, 'korvexpro', '0.1',
  '{"schema":"korvex-report/1","program":{"name":"korvexpro","version":"0.1"},"test":"scan","started":"2025-12-01T23:58:20.000Z","ended":"2025-12-02T00:00:00.000Z","outcome":"completed","result":{"quick":false,"fast":false,"blocks_total":100,"blocks_done":100,"blocks_damaged":1}}');
