#include "jobs/history_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "jobs/history_rules.h"
#include "jobs/history_summary.h"
#include "platform/state_dir.h"

namespace kvx {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The newest bench curves a history holds.
constexpr int kCurvesLoaded = 10;

const char* const kCreateDrives = R"(
CREATE TABLE drives(
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL,
  model TEXT NOT NULL DEFAULT '',
  serial TEXT NOT NULL DEFAULT '',
  path TEXT NOT NULL DEFAULT '',
  first_seen INTEGER NOT NULL,
  last_seen INTEGER NOT NULL))";

// Version 2: runs carry their settings and summary, and the health readings
// have their table. Documents are compressed and kept apart, so that the
// pages of those dropped go whole to the next ones.
const char* const kCreateDocuments = R"(
CREATE TABLE documents(
  run INTEGER PRIMARY KEY REFERENCES runs(id) ON DELETE CASCADE,
  body BLOB NOT NULL);
)";
const char* const kCreateCurrent = R"(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  drive INTEGER NOT NULL REFERENCES drives(id) ON DELETE CASCADE,
  test TEXT NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER NOT NULL,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  settings TEXT NOT NULL DEFAULT '',
  summary TEXT NOT NULL DEFAULT '{}');
CREATE INDEX runs_of_drive ON runs(drive, test, ended);
)";

// Readings keep only what changed since the reading before them, as
// differences. The last day's are in recent, a row each; once thinned, an
// hour's readings share one row of readings (entries), appended in time
// order so that its pages stay full: a year of readings every ten minutes
// stays small. state holds the newest values
// whole, thinned_until how far the thinning has gone.
const char* const kCreateReadings = R"(
ALTER TABLE drives ADD COLUMN state BLOB;
ALTER TABLE drives ADD COLUMN state_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE drives ADD COLUMN thinned_until INTEGER NOT NULL DEFAULT 0;
CREATE TABLE readings(
  drive INTEGER NOT NULL REFERENCES drives(id) ON DELETE CASCADE,
  at INTEGER NOT NULL,
  entries BLOB NOT NULL,
  PRIMARY KEY(drive, at)) WITHOUT ROWID;
CREATE TABLE recent(
  drive INTEGER NOT NULL REFERENCES drives(id) ON DELETE CASCADE,
  at INTEGER NOT NULL,
  entries BLOB NOT NULL,
  PRIMARY KEY(drive, at)) WITHOUT ROWID;
)";

DriveKeyKind KindOf(std::string_view name) {
  for (DriveKeyKind kind : {DriveKeyKind::kWwn, DriveKeyKind::kModelSerial})
    if (name == DriveKeyKindName(kind)) return kind;
  return DriveKeyKind::kPath;
}

int64_t Millis(HistoryClock::time_point t) {
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}
int64_t Seconds(HistoryClock::time_point t) {
  return duration_cast<seconds>(t.time_since_epoch()).count();
}
HistoryClock::time_point FromMillis(int64_t ms) { return HistoryClock::time_point(milliseconds(ms)); }
HistoryClock::time_point FromSeconds(int64_t s) { return HistoryClock::time_point(seconds(s)); }

// One prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int at, int64_t value) {
    sqlite3_bind_int64(stmt_, at, value);
    return *this;
  }
  Statement& Bind(int at, const std::string& text) {
    sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int at, const QByteArray& bytes) {
    sqlite3_bind_blob(stmt_, at, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindNull(int at) {
    sqlite3_bind_null(stmt_, at);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool Run() { return Step() == SQLITE_DONE; }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : "";
  }
  QByteArray Blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column))
                : QByteArray();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A write transaction: taken at once, so two writers queue on the busy
// timeout instead of failing at their first write; rolled back unless
// committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : db_(db), open_(Exec(db, "BEGIN IMMEDIATE")) {}
  ~WriteTransaction() {
    if (open_) Exec(db_, "ROLLBACK");
  }
  bool open() const { return open_; }
  bool Commit() {
    open_ = !Exec(db_, "COMMIT");
    return !open_;
  }

 private:
  sqlite3* db_;
  bool open_;
};

// Values as unsigned LEB128 varints: the key, then the value zigzagged.
void PutVarint(QByteArray& out, uint64_t v) {
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v) byte |= 0x80;
    out.append(static_cast<char>(byte));
  } while (v);
}
bool GetVarint(const QByteArray& in, qsizetype& at, uint64_t& v) {
  v = 0;
  for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
    const auto byte = static_cast<uint8_t>(in[at++]);
    v |= uint64_t{byte & 0x7fu} << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}
// Keys go in ascending order, each as its distance from the one before
// (attributes 241 and 242 take a byte each, not two).
QByteArray EncodeValues(const std::map<int, int64_t>& values) {
  QByteArray out;
  int last = 0;
  for (const auto& [key, value] : values) {
    PutVarint(out, static_cast<uint64_t>(key - last));
    last = key;
    PutVarint(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
  }
  return out;
}
// count encoded values from at (all that remain: SIZE_MAX) over values;
// false on a damaged blob.
bool GetValues(const QByteArray& blob, qsizetype& at, uint64_t count, std::map<int, int64_t>& values) {
  int key = 0;
  for (uint64_t k = 0; k < count && at < blob.size(); ++k) {
    uint64_t step = 0, zz = 0;
    if (!GetVarint(blob, at, step) || !GetVarint(blob, at, zz)) return false;
    key += static_cast<int>(step);
    values[key] = static_cast<int64_t>((zz >> 1) ^ (~(zz & 1) + 1));
  }
  return true;
}
// A drive's whole state over values.
bool DecodeValues(const QByteArray& blob, std::map<int, int64_t>& values) {
  qsizetype at = 0;
  return GetValues(blob, at, SIZE_MAX, values);
}
// Counters wrap as the drive's own do, never into undefined behaviour.
int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
// Differences summed into values: a reading replayed, or readings merged.
void AddChanges(const std::map<int, int64_t>& changes, std::map<int, int64_t>& into) {
  for (const auto& [key, delta] : changes) into[key] = WrapAdd(into[key], delta);
}
// What a reading changed: the difference of each value that moved, and each
// value seen for the first time (from 0). A counter that moves by a few
// thousand takes two or three bytes whatever its size.
std::map<int, int64_t> Changes(const std::map<int, int64_t>& before, const std::map<int, int64_t>& now) {
  std::map<int, int64_t> changes;
  for (const auto& [key, value] : now) {
    const auto it = before.find(key);
    if (it == before.end() || it->second != value)
      changes[key] = WrapSub(value, it == before.end() ? 0 : it->second);
  }
  return changes;
}

// The temperature rides with the values as key 0, so that a reading whose
// temperature did not move stores nothing for it; "no temperature" is the
// smallest value.
constexpr int kTemperatureKey = 0;
constexpr int64_t kNoTemperature = INT64_MIN;

std::map<int, int64_t> StoredValues(const HealthReading& reading) {
  std::map<int, int64_t> values = reading.values;
  values[kTemperatureKey] = reading.temperatureCelsius ? *reading.temperatureCelsius : kNoTemperature;
  return values;
}

void ShowValues(std::map<int, int64_t> values, HealthReading& reading) {
  const auto it = values.find(kTemperatureKey);
  reading.temperatureCelsius.reset();
  if (it != values.end()) {
    if (it->second != kNoTemperature) reading.temperatureCelsius = static_cast<int>(it->second);
    values.erase(it);
  }
  reading.values = std::move(values);
}

// One reading in a row of readings: its time and what it changed.
struct Entry {
  int64_t at = 0;  // seconds since the epoch
  std::map<int, int64_t> changes;
};

// A row's entries: each the seconds since the one before (the first: since
// the row's time), the number of its changes, and the changes.
QByteArray EncodeEntries(int64_t rowAt, const std::vector<Entry>& entries) {
  QByteArray out;
  int64_t last = rowAt;
  for (const Entry& e : entries) {
    PutVarint(out, static_cast<uint64_t>(e.at - last));
    PutVarint(out, e.changes.size());
    out.append(EncodeValues(e.changes));
    last = e.at;
  }
  return out;
}
bool DecodeEntries(int64_t rowAt, const QByteArray& blob, std::vector<Entry>& out) {
  qsizetype at = 0;
  int64_t time = rowAt;
  while (at < blob.size()) {
    uint64_t dt = 0, count = 0;
    if (!GetVarint(blob, at, dt) || !GetVarint(blob, at, count)) return false;
    Entry entry;
    entry.at = time += static_cast<int64_t>(dt);
    if (!GetValues(blob, at, count, entry.changes)) return false;
    out.push_back(std::move(entry));
  }
  return true;
}

std::string SummaryText(const std::map<std::string, double>& summary) {
  QJsonObject object;
  for (const auto& [name, value] : summary) object[QString::fromStdString(name)] = value;
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
std::map<std::string, double> SummaryOf(const std::string& text) {
  std::map<std::string, double> summary;
  const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it->isDouble()) summary[it.key().toStdString()] = it->toDouble();
  return summary;
}

// Version 1 kept runs with their document as plain JSON text in the run
// and no readings, and called model and serial "serial": summaries are
// read off the documents, which move to their table compressed.
bool MigrateFrom1(sqlite3* db) {
  if (!Exec(db, "ALTER TABLE runs ADD COLUMN settings TEXT NOT NULL DEFAULT '';"
                "ALTER TABLE runs ADD COLUMN summary TEXT NOT NULL DEFAULT '{}';") ||
      !Exec(db, kCreateDocuments))
    return false;
  {
    Statement select(db, "SELECT id, document FROM runs WHERE document IS NOT NULL");
    Statement update(db, "UPDATE runs SET settings = ?, summary = ? WHERE id = ?");
    Statement keep(db, "INSERT INTO documents(run, body) VALUES(?, ?)");
    if (!select.ok() || !update.ok() || !keep.ok()) return false;
    while (select.Step() == SQLITE_ROW) {
      const QByteArray json = select.Blob(1);
      const StoredRun run = RunOfDocument(QJsonDocument::fromJson(json).object());
      if (!update.Bind(1, run.settings).Bind(2, SummaryText(run.summary)).Bind(3, select.Int(0)).Run() ||
          !keep.Bind(1, select.Int(0)).BindBlob(2, qCompress(json)).Run())
        return false;
      update.Reset();
      keep.Reset();
    }
  }
  return Exec(db, "UPDATE drives SET kind = 'model_serial' WHERE kind = 'serial';"
                  "ALTER TABLE runs DROP COLUMN document;"
                  "CREATE INDEX IF NOT EXISTS runs_of_drive ON runs(drive, test, ended);") &&
         Exec(db, kCreateReadings);
}

// The one value a pragma answers; "" on an error.
std::string Pragma(sqlite3* db, const char* sql) {
  Statement pragma(db, sql);
  return pragma.Step() == SQLITE_ROW ? pragma.Text(0) : std::string();
}

}  // namespace

DriveIdentity IdentityOf(const DriveRecord& drive) {
  DriveIdentity id;
  id.model = drive.model;
  id.serial = drive.serial;
  id.path = drive.devicePath;
  if (!drive.origin.wwn.empty()) {
    id.kind = DriveKeyKind::kWwn;
    id.key = "wwn:" + drive.origin.wwn;
  } else if (!drive.origin.image.empty()) {
    id.kind = DriveKeyKind::kPath;
    id.path = drive.origin.image;
    id.key = "path:" + drive.origin.image;
  } else if (!drive.model.empty() && !drive.serial.empty()) {
    id.kind = DriveKeyKind::kModelSerial;
    id.key = "serial:" + drive.model + "/" + drive.serial;
  } else {
    id.kind = DriveKeyKind::kPath;
    id.key = "path:" + drive.devicePath;
  }
  return id;
}

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
  std::unique_ptr<HistoryStore> store(new HistoryStore(db));
  const auto fail = [&](const std::string& what) {
    error = "cannot " + what + " the history " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    return nullptr;
  };
  if (opened != SQLITE_OK) return fail("open");
  // A writer waits for the other program's transaction rather than fail.
  sqlite3_busy_timeout(db, 15000);
  if (Pragma(db, "PRAGMA journal_mode = WAL") != "wal") return fail("use write-ahead logging for");
  if (!Exec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON")) return fail("set up");

  WriteTransaction transaction(db);
  if (!transaction.open()) return fail("lock");
  const std::string version = Pragma(db, "PRAGMA user_version");
  if (version.empty()) return fail("read");
  const int64_t found = std::stoll(version);
  if (found > kHistorySchemaVersion) {
    error = "the history " + path + " was written by a newer version (layout " + std::to_string(found) +
            "); this one reads layout " + std::to_string(kHistorySchemaVersion) + " and older";
    return nullptr;
  }
  bool ready = true;
  if (found == 0) {
    // Before the first table: deleted pages go back to the file system.
    ready = Exec(db, "PRAGMA auto_vacuum = INCREMENTAL") && Exec(db, kCreateDrives) &&
            Exec(db, kCreateCurrent) && Exec(db, kCreateDocuments) && Exec(db, kCreateReadings);
  } else if (found == 1) {
    ready = MigrateFrom1(db);
  }
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kHistorySchemaVersion);
  if (!ready || !Exec(db, setVersion.c_str()) || !transaction.Commit()) return fail("lay out");
  return store;
}

std::unique_ptr<HistoryStore> HistoryStore::OpenDefault(std::string& error) {
  const std::string dir = DefaultStateDir();
  if (dir.empty()) {
    error = "no folder for the history: set KORVEX_STATE_DIR or --state-dir";
    return nullptr;
  }
  const int fd = OpenStateDir(dir);
  if (fd < 0) {
    error = "cannot make the state folder " + dir + ": " + std::strerror(errno);
    return nullptr;
  }
  close(fd);
  return Open(dir + "/" + kHistoryFileName, error);
}

HistoryStore::~HistoryStore() { sqlite3_close(db_); }

bool HistoryStore::Fail(const char* what) const {
  error_ = std::string("cannot ") + what + " the history: " + sqlite3_errmsg(db_);
  return false;
}

std::optional<int64_t> HistoryStore::FindDrive(const std::string& key) const {
  Statement find(db_, "SELECT id FROM drives WHERE key = ?");
  if (find.Bind(1, key).Step() != SQLITE_ROW) return std::nullopt;
  return find.Int(0);
}

std::optional<int64_t> HistoryStore::DriveId(const DriveIdentity& drive, bool create) {
  const int64_t now = Seconds(HistoryClock::now());
  Statement upsert(db_,
                   "INSERT INTO drives(key, kind, model, serial, path, first_seen, last_seen) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET "
                   "model = excluded.model, serial = excluded.serial, path = excluded.path, "
                   "last_seen = excluded.last_seen");
  if (create) {
    upsert.Bind(1, drive.key).Bind(2, std::string(DriveKeyKindName(drive.kind))).Bind(3, drive.model);
    upsert.Bind(4, drive.serial).Bind(5, drive.path).Bind(6, now).Bind(7, now);
    if (!upsert.Run()) {
      Fail("keep the drive in");
      return std::nullopt;
    }
  }
  return FindDrive(drive.key);
}

std::optional<int64_t> HistoryStore::StoreRun(const DriveIdentity& drive, const QJsonObject& document) {
  const StoredRun run = RunOfDocument(document);
  WriteTransaction transaction(db_);
  if (!transaction.open()) return Fail("lock"), std::nullopt;
  const auto driveId = DriveId(drive, true);
  if (!driveId) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO runs(drive, test, started, ended, program, version, settings, summary) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, *driveId).Bind(2, run.test).Bind(3, Millis(run.started)).Bind(4, Millis(run.ended));
  insert.Bind(5, run.program).Bind(6, run.version).Bind(7, run.settings).Bind(8, SummaryText(run.summary));
  if (!insert.Run()) return Fail("add the run to"), std::nullopt;
  const int64_t id = sqlite3_last_insert_rowid(db_);
  Statement keep(db_, "INSERT INTO documents(run, body) VALUES(?, ?)");
  keep.Bind(1, id).BindBlob(2, qCompress(QJsonDocument(document).toJson(QJsonDocument::Compact)));
  if (!keep.Run()) return Fail("add the run's document to"), std::nullopt;
  // Older runs keep their figures; their whole documents go.
  Statement prune(db_,
                  "DELETE FROM documents WHERE run IN (SELECT id FROM runs WHERE drive = ?1 AND test = ?2 "
                  "ORDER BY ended DESC, id DESC LIMIT -1 OFFSET ?3)");
  if (!prune.Bind(1, *driveId).Bind(2, run.test).Bind(3, kKeptDocuments).Run())
    return Fail("prune"), std::nullopt;
  if (!transaction.Commit()) return Fail("commit the run to"), std::nullopt;
  return id;
}

bool HistoryStore::StoreReading(const DriveIdentity& drive, const HealthReading& reading) {
  WriteTransaction transaction(db_);
  if (!transaction.open()) return Fail("lock");
  const auto driveId = DriveId(drive, true);
  if (!driveId) return false;
  Statement state(db_, "SELECT state, state_at FROM drives WHERE id = ?");
  if (state.Bind(1, *driveId).Step() != SQLITE_ROW) return Fail("read");
  const int64_t at = Seconds(reading.at);
  // A reading no newer than the newest kept (the other program's, a second
  // ago) adds nothing.
  if (at <= state.Int(1)) return true;
  std::map<int, int64_t> before;
  if (!DecodeValues(state.Blob(0), before)) before.clear();
  const std::map<int, int64_t> values = StoredValues(reading);
  Statement insert(db_, "INSERT INTO recent(drive, at, entries) VALUES(?, ?, ?)");
  insert.Bind(1, *driveId).Bind(2, at).BindBlob(3, EncodeEntries(at, {{at, Changes(before, values)}}));
  if (!insert.Run()) return Fail("add the reading to");
  std::map<int, int64_t> now = before;
  for (const auto& [key, value] : values) now[key] = value;
  Statement update(db_, "UPDATE drives SET state = ?, state_at = ? WHERE id = ?");
  if (!update.BindBlob(1, EncodeValues(now)).Bind(2, at).Bind(3, *driveId).Run()) return Fail("update");
  if (!Thin(*driveId, reading.at)) return false;
  return transaction.Commit() || Fail("commit the reading to");
}

// Thins what aged past a day to one reading per slot, the last of it with
// the changes of all, and packs each hour's into one row; drops what aged
// past a year into the first reading kept after it. A deleted reading's
// changes always go to a kept one after it, so the values replay the same.
bool HistoryStore::Thin(int64_t driveId, HistoryClock::time_point now) {
  constexpr int64_t kHour = 3600;
  const int64_t slot = duration_cast<seconds>(kThinSlot).count();
  const int64_t thinUntil = (Seconds(now - kThinAfter) / kHour) * kHour;
  const int64_t dropBefore = Seconds(now - kKeepReadings);
  Statement from(db_, "SELECT thinned_until FROM drives WHERE id = ?");
  if (from.Bind(1, driveId).Step() != SQLITE_ROW) return Fail("read");
  const int64_t thinnedUntil = from.Int(0);
  if (thinUntil <= thinnedUntil) return true;

  Statement selectKept(db_, "SELECT at, entries FROM readings WHERE drive = ? AND at >= ? AND at < ? ORDER BY at");
  Statement removeKept(db_, "DELETE FROM readings WHERE drive = ? AND at >= ? AND at < ?");
  Statement selectRecent(db_, "SELECT at, entries FROM recent WHERE drive = ? AND at >= ? AND at < ? ORDER BY at");
  Statement removeRecent(db_, "DELETE FROM recent WHERE drive = ? AND at >= ? AND at < ?");
  Statement insert(db_, "INSERT INTO readings(drive, at, entries) VALUES(?, ?, ?)");
  // The entries of the rows in [lo, hi) of a table, the rows deleted.
  const auto take = [&](Statement& select, Statement& remove, int64_t lo, int64_t hi, std::vector<Entry>& entries) {
    select.Bind(1, driveId).Bind(2, lo).Bind(3, hi);
    while (select.Step() == SQLITE_ROW) DecodeEntries(select.Int(0), select.Blob(1), entries);
    select.Reset();
    const bool removed = remove.Bind(1, driveId).Bind(2, lo).Bind(3, hi).Run();
    remove.Reset();
    return removed;
  };
  // Entries back as one row per hour.
  const auto put = [&](const std::vector<Entry>& entries) {
    for (size_t k = 0; k < entries.size();) {
      size_t end = k + 1;
      while (end < entries.size() && entries[end].at / kHour == entries[k].at / kHour) ++end;
      const std::vector<Entry> hour(entries.begin() + static_cast<std::ptrdiff_t>(k),
                                    entries.begin() + static_cast<std::ptrdiff_t>(end));
      const bool done = insert.Bind(1, driveId).Bind(2, hour.front().at)
                            .BindBlob(3, EncodeEntries(hour.front().at, hour)).Run();
      insert.Reset();
      if (!done) return false;
      k = end;
    }
    return true;
  };

  // What aged past a year goes into the first entry kept after it.
  Statement aged(db_, "SELECT 1 FROM readings WHERE drive = ? AND at < ? LIMIT 1");
  if (aged.Bind(1, driveId).Bind(2, dropBefore).Step() == SQLITE_ROW) {
    Statement first(db_, "SELECT at FROM readings WHERE drive = ? AND at >= ? ORDER BY at LIMIT 1");
    first.Bind(1, driveId).Bind(2, dropBefore);
    const int64_t keptFrom = first.Step() == SQLITE_ROW ? first.Int(0) + 1 : INT64_MAX;
    std::vector<Entry> old;
    if (!take(selectKept, removeKept, 0, keptFrom, old)) return Fail("drop old readings of");
    std::vector<Entry> kept;
    Entry carried;
    for (Entry& e : old) {
      AddChanges(e.changes, carried.changes);
      if (e.at >= dropBefore || &e == &old.back()) {
        carried.at = e.at;
        kept.push_back(std::move(carried));
        carried = Entry{};
      }
    }
    if (!put(kept)) return Fail("drop old readings of");
  }

  // The last day's readings that aged past it, a slot's into its last one,
  // after those thinned before.
  std::vector<Entry> fresh, thinned;
  if (!take(selectRecent, removeRecent, 0, thinUntil, fresh)) return Fail("thin");
  for (size_t k = 0; k < fresh.size();) {
    size_t end = k + 1;
    while (end < fresh.size() && fresh[end].at / slot == fresh[k].at / slot) ++end;
    Entry merged;
    for (size_t j = k; j < end; ++j) AddChanges(fresh[j].changes, merged.changes);
    merged.at = fresh[end - 1].at;
    thinned.push_back(std::move(merged));
    k = end;
  }
  if (!put(thinned)) return Fail("thin");
  Statement done(db_, "UPDATE drives SET thinned_until = ? WHERE id = ?");
  return done.Bind(1, thinUntil).Bind(2, driveId).Run() || Fail("thin");
}

DriveHistory HistoryStore::Load(const DriveIdentity& drive, HistoryClock::time_point since,
                                std::optional<HistoryClock::time_point> readingsSince) const {
  DriveHistory history;
  history.drive = drive;
  const auto driveId = FindDrive(drive.key);
  if (!driveId) return history;
  // Earlier runs count for the regressions of those shown.
  std::vector<StoredRun> all = Runs(drive);
  Statement readings(db_,
                     "SELECT at, entries FROM readings WHERE drive = ?1 UNION ALL "
                     "SELECT at, entries FROM recent WHERE drive = ?1 ORDER BY at");
  readings.Bind(1, *driveId);
  // Every reading replays onto the values before it; only the shown ones
  // are copied out.
  const HistoryClock::time_point shownFrom = readingsSince.value_or(since);
  HealthReading previous, current;
  std::map<int, int64_t> values;
  bool first = true;
  std::vector<Entry> entries;
  while (readings.Step() == SQLITE_ROW) {
    entries.clear();
    DecodeEntries(readings.Int(0), readings.Blob(1), entries);
    for (Entry& e : entries) {
      current.at = FromSeconds(e.at);
      AddChanges(e.changes, values);
      ShowValues(values, current);
      if (!first && current.at >= since) {
        const std::vector<Regression> grew = ReadingRegressions(previous, current);
        history.regressions.insert(history.regressions.end(), grew.begin(), grew.end());
      }
      if (current.at >= shownFrom) history.readings.push_back(current);
      first = false;
      previous = current;
    }
  }
  for (const Regression& r : HistoryRegressions({}, all))
    if (r.at >= since) history.regressions.push_back(r);
  std::stable_sort(history.regressions.begin(), history.regressions.end(),
                   [](const Regression& a, const Regression& b) { return a.at < b.at; });
  for (StoredRun& r : all)
    if (r.ended >= since) history.runs.push_back(std::move(r));

  Statement curves(db_,
                   "SELECT r.id, d.body FROM runs r JOIN documents d ON d.run = r.id WHERE r.drive = ? AND "
                   "r.test = 'bench' AND r.ended >= ? AND r.settings LIKE 'mode=read %' "
                   "ORDER BY r.ended DESC, r.id DESC LIMIT ?");
  curves.Bind(1, *driveId).Bind(2, Millis(since)).Bind(3, kCurvesLoaded);
  while (curves.Step() == SQLITE_ROW) {
    const QJsonObject document = QJsonDocument::fromJson(qUncompress(curves.Blob(1))).object();
    if (auto curve = CurveOfDocument(document)) {
      curve->runId = curves.Int(0);
      history.benchCurves.insert(history.benchCurves.begin(), std::move(*curve));
    }
  }
  return history;
}

std::vector<StoredRun> HistoryStore::Runs(const DriveIdentity& drive) const {
  std::vector<StoredRun> all;
  Statement runs(db_,
                 "SELECT r.id, r.test, r.started, r.ended, r.program, r.version, r.settings, r.summary "
                 "FROM runs r JOIN drives d ON r.drive = d.id WHERE d.key = ? ORDER BY r.ended, r.id");
  runs.Bind(1, drive.key);
  while (runs.Step() == SQLITE_ROW) {
    StoredRun run;
    run.id = runs.Int(0);
    run.test = runs.Text(1);
    run.started = FromMillis(runs.Int(2));
    run.ended = FromMillis(runs.Int(3));
    run.program = runs.Text(4);
    run.version = runs.Text(5);
    run.settings = runs.Text(6);
    run.summary = SummaryOf(runs.Text(7));
    all.push_back(std::move(run));
  }
  return all;
}

std::optional<HealthReading> HistoryStore::LastReading(const DriveIdentity& drive) const {
  Statement last(db_,
                 "SELECT state, state_at FROM drives WHERE key = ? AND state IS NOT NULL");
  if (last.Bind(1, drive.key).Step() != SQLITE_ROW) return std::nullopt;
  HealthReading reading;
  std::map<int, int64_t> values;
  DecodeValues(last.Blob(0), values);
  ShowValues(std::move(values), reading);
  reading.at = FromSeconds(last.Int(1));
  return reading;
}

std::optional<QJsonObject> HistoryStore::Document(int64_t runId) const {
  Statement select(db_, "SELECT body FROM documents WHERE run = ?");
  if (select.Bind(1, runId).Step() != SQLITE_ROW) return std::nullopt;
  return QJsonDocument::fromJson(qUncompress(select.Blob(0))).object();
}

std::vector<DriveIdentity> HistoryStore::Drives() const {
  std::vector<DriveIdentity> drives;
  Statement select(db_, "SELECT key, kind, model, serial, path FROM drives ORDER BY key");
  while (select.Step() == SQLITE_ROW) {
    DriveIdentity id;
    id.key = select.Text(0);
    id.kind = KindOf(select.Text(1));
    id.model = select.Text(2);
    id.serial = select.Text(3);
    id.path = select.Text(4);
    drives.push_back(std::move(id));
  }
  return drives;
}

bool HistoryStore::Forget(const DriveIdentity& drive) {
  error_.clear();
  Statement remove(db_, "DELETE FROM drives WHERE key = ?");
  if (!remove.Bind(1, drive.key).Run()) return Fail("forget the drive in");
  const bool known = sqlite3_changes(db_) > 0;
  // The freed pages go back to the file system.
  Exec(db_, "PRAGMA incremental_vacuum");
  return known;
}

}  // namespace kvx
