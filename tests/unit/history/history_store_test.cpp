// The history database over scratch files: runs and readings read back as
// stored, thinning that keeps what the readings replay to, the forward
// migration of an older layout, two writers at once and a writer killed
// mid-write.
#include "jobs/history_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <fstream>
#include <set>
#include <sstream>

#include "jobs/history_summary.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

const HistoryClock::time_point kNoon =
    HistoryClock::time_point(std::chrono::seconds(1798200000));  // 2026-12-25T12:00:00Z

QString Iso(HistoryClock::time_point t) {
  return QDateTime::fromMSecsSinceEpoch(
             std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(), Qt::UTC)
      .toString(Qt::ISODateWithMs);
}

QJsonObject Document(const char* test, HistoryClock::time_point ended, QJsonObject result) {
  return QJsonObject{{"schema", "korvex-report/1"},
                     {"program", QJsonObject{{"name", "korvex"}, {"version", "0.1"}}},
                     {"test", test},
                     {"started", Iso(ended - 60s)},
                     {"ended", Iso(ended)},
                     {"outcome", "completed"},
                     {"result", result}};
}

QJsonObject Bench(double average, HistoryClock::time_point ended) {
  QJsonArray samples;
  for (int p = 0; p <= 100; p += 50)
    samples.append(QJsonObject{{"position_percent", p}, {"rate_bytes_per_s", average * (1.2 - p / 250.0)}});
  return Document("bench", ended,
                  QJsonObject{{"mode", "read"},
                              {"block_bytes", 65536},
                              {"transfer", QJsonObject{{"completed", true},
                                                       {"samples", samples},
                                                       {"average_bytes_per_s", average}}},
                              {"access", QJsonObject{{"average_us", 8500.5}}}});
}

DriveIdentity Drive(const std::string& serial) {
  return {"serial:KVX DISK/" + serial, DriveKeyKind::kModelSerial, "KVX DISK", serial, "/dev/sdz"};
}

// What a database file holds, asked of SQLite itself.
std::string Query(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string answer = "(error)";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return answer;
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<HistoryStore> OpenStore() {
    std::string error;
    auto store = HistoryStore::Open(path_, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  test::TempTree tree_;
  std::string path_ = tree_.Path("history.db");
};

TEST_F(HistoryStoreTest, ARunReadsBackAsStoredWithItsFiguresDocumentAndCurve) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  const QJsonObject document = Bench(150e6, kNoon);
  const auto id = store->StoreRun(Drive("A"), document);
  ASSERT_TRUE(id) << store->LastError();

  const DriveHistory history = store->Load(Drive("A"));
  ASSERT_EQ(history.runs.size(), 1u);
  const StoredRun& run = history.runs[0];
  EXPECT_EQ(run.id, *id);
  EXPECT_EQ(run.test, "bench");
  EXPECT_EQ(run.started, kNoon - 60s);
  EXPECT_EQ(run.ended, kNoon);
  EXPECT_EQ(run.program, "korvex");
  EXPECT_EQ(run.settings, "mode=read block_bytes=65536");
  EXPECT_EQ(run.summary, (std::map<std::string, double>{{"access_us", 8500.5},
                                                        {"average_bytes_per_s", 150e6}}));
  EXPECT_EQ(store->Document(*id), document);
  ASSERT_EQ(history.benchCurves.size(), 1u);
  EXPECT_EQ(history.benchCurves[0].points.size(), 3u);
  EXPECT_DOUBLE_EQ(history.benchCurves[0].points[2].second, 150e6 * 0.8);
  // Another drive has none of it; a closed and reopened store still has it.
  EXPECT_TRUE(store->Load(Drive("B")).runs.empty());
  store.reset();
  EXPECT_EQ(OpenStore()->Load(Drive("A")).runs.size(), 1u);
  EXPECT_EQ(Query(path_, "PRAGMA journal_mode"), "wal");
}

TEST_F(HistoryStoreTest, OnlyTheNewestDocumentsAreKeptWholeAndEveryRunKeepsItsFigures) {
  auto store = OpenStore();
  std::vector<int64_t> ids;
  for (int k = 0; k < kKeptDocuments + 2; ++k)
    ids.push_back(*store->StoreRun(Drive("A"), Bench(100e6 + k, kNoon + k * 1h)));
  EXPECT_FALSE(store->Document(ids[0]));
  EXPECT_FALSE(store->Document(ids[1]));
  EXPECT_TRUE(store->Document(ids[2]));
  const DriveHistory history = store->Load(Drive("A"));
  ASSERT_EQ(history.runs.size(), ids.size());
  EXPECT_EQ(history.runs[0].summary.at("average_bytes_per_s"), 100e6);
}

// Readings every minute for three days: those older than a day are one per
// ten minutes, the last day stays whole, and every reading kept replays to
// the values the drive had then.
TEST_F(HistoryStoreTest, ReadingsOlderThanADayAreThinnedAndReplayToTheValuesOfTheirTime) {
  auto store = OpenStore();
  std::map<HistoryClock::time_point, HealthReading> given;
  const HistoryClock::time_point start = kNoon - 72h;
  for (int minute = 0; minute <= 72 * 60; ++minute) {
    HealthReading r;
    r.at = start + minute * 1min;
    r.temperatureCelsius = 30 + minute % 7;
    r.values = {{kAttrReallocated, minute / 1000}, {9, minute / 60}, {241, int64_t{minute} * 1000003}};
    if (minute > 4000) r.values[kAttrPending] = 1;  // a value that appears late
    ASSERT_TRUE(store->StoreReading(Drive("A"), r)) << store->LastError();
    given[r.at] = r;
  }
  const DriveHistory history = store->Load(Drive("A"));
  int older = 0, lastDay = 0;
  std::set<int64_t> seenSlots;
  for (const HealthReading& r : history.readings) {
    const HealthReading& then = given.at(r.at);
    EXPECT_EQ(r.values, then.values) << "at minute " << (r.at - start) / 1min;
    EXPECT_EQ(r.temperatureCelsius, then.temperatureCelsius);
    if (r.at < kNoon - 24h) {
      ++older;
      EXPECT_TRUE(seenSlots.insert((r.at - start) / 10min).second) << "two readings in one slot";
    } else {
      ++lastDay;
    }
  }
  EXPECT_EQ(older, 48 * 6);
  EXPECT_EQ(lastDay, 24 * 60 + 1);
  // Reallocated sectors grew at minutes 1000, 2000, ...: each is flagged once.
  int grew = 0;
  for (const Regression& r : history.regressions) grew += r.kind == RegressionKind::kReallocatedGrew;
  EXPECT_EQ(grew, 4);
  const auto last = store->LastReading(Drive("A"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->values, given.rbegin()->second.values);
  // A reading no newer than the newest kept adds nothing.
  HealthReading stale = given.begin()->second;
  EXPECT_TRUE(store->StoreReading(Drive("A"), stale));
  EXPECT_EQ(store->Load(Drive("A")).readings.size(), history.readings.size());
}

TEST_F(HistoryStoreTest, ReadingsOlderThanAYearGoAndTheirValuesLiveOnInTheNextOne) {
  auto store = OpenStore();
  const HistoryClock::time_point start = kNoon - std::chrono::days(400);
  // Once a day; the serial-like value is set only in the very first reading.
  for (int day = 0; day <= 400; ++day) {
    HealthReading r;
    r.at = start + std::chrono::days(day);
    r.values = {{9, day * 24}};
    if (day == 0) r.values[1] = 77;
    ASSERT_TRUE(store->StoreReading(Drive("A"), r));
  }
  const DriveHistory history = store->Load(Drive("A"));
  ASSERT_FALSE(history.readings.empty());
  EXPECT_GE(history.readings.front().at, kNoon - kKeepReadings);
  EXPECT_LE(history.readings.size(), 367u);
  EXPECT_EQ(history.readings.front().values.at(1), 77);
  EXPECT_EQ(history.readings.back().values.at(9), 400 * 24);
}

TEST_F(HistoryStoreTest, ForgettingADriveDropsItsRunsAndReadingsOnly) {
  auto store = OpenStore();
  HealthReading r{kNoon, 40, {{kAttrReallocated, 0}}};
  store->StoreRun(Drive("A"), Bench(1e8, kNoon));
  store->StoreReading(Drive("A"), r);
  store->StoreRun(Drive("B"), Bench(2e8, kNoon));
  EXPECT_TRUE(store->Forget(Drive("A")));
  EXPECT_FALSE(store->Forget(Drive("A")));
  EXPECT_TRUE(store->Load(Drive("A")).runs.empty());
  EXPECT_TRUE(store->Load(Drive("A")).readings.empty());
  EXPECT_EQ(store->Load(Drive("B")).runs.size(), 1u);
  ASSERT_EQ(store->Drives().size(), 1u);
  EXPECT_EQ(store->Drives()[0].key, Drive("B").key);
  EXPECT_EQ(Query(path_, "SELECT (SELECT count(*) FROM readings) + (SELECT count(*) FROM recent)"), "0");
}

TEST_F(HistoryStoreTest, AnOlderLayoutIsMigratedWithItsRunsSummarized) {
  std::ifstream in(std::string(KVX_TEST_DATA) + "/history/v1.sql");
  std::stringstream sql;
  sql << in.rdbuf();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);

  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(Query(path_, "PRAGMA user_version"), std::to_string(kHistorySchemaVersion));
  const DriveIdentity drive{"serial:KVX DISK 1000/S1", DriveKeyKind::kModelSerial, "KVX DISK 1000", "S1", "/dev/sda"};
  const DriveHistory history = store->Load(drive);
  ASSERT_EQ(history.runs.size(), 2u);
  EXPECT_EQ(history.runs[0].settings, "mode=read block_bytes=65536");
  EXPECT_EQ(history.runs[0].summary.at("average_bytes_per_s"), 120e6);
  EXPECT_EQ(history.runs[1].program, "korvexpro");
  EXPECT_EQ(history.runs[1].summary.at("blocks_damaged"), 1);
  ASSERT_EQ(store->Drives().size(), 1u);
  EXPECT_EQ(store->Drives()[0].kind, DriveKeyKind::kModelSerial);
  ASSERT_EQ(history.benchCurves.size(), 1u);
  EXPECT_EQ(store->Document(1)->value("result").toObject().value("block_bytes").toInt(), 65536);
  // The migrated store takes readings and runs as a new one does.
  EXPECT_TRUE(store->StoreReading(drive, {kNoon, 35, {{kAttrReallocated, 2}}}));
  QJsonObject scan = Document("scan", kNoon, QJsonObject{{"quick", false}, {"fast", false}, {"blocks_total", 100},
                                                         {"blocks_done", 100}, {"blocks_damaged", 4}});
  ASSERT_TRUE(store->StoreRun(drive, scan));
  const DriveHistory after = store->Load(drive);
  ASSERT_EQ(after.regressions.size(), 1u);
  EXPECT_EQ(after.regressions[0].kind, RegressionKind::kMoreDamagedBlocks);
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
}

TEST_F(HistoryStoreTest, ALayoutFromANewerVersionOrNoDatabaseIsRefusedAndSaysWhy) {
  {
    auto store = OpenStore();
  }
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::string error;
  EXPECT_FALSE(HistoryStore::Open(path_, error));
  EXPECT_NE(error.find("newer version (layout 99)"), std::string::npos) << error;

  tree_.Write("text.db", "this is no database, only a text file of some length\n");
  EXPECT_FALSE(HistoryStore::Open(tree_.Path("text.db"), error));
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;
  EXPECT_FALSE(HistoryStore::Open(tree_.Path("no/such/folder/history.db"), error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Forks a writer that stores runs; each id it committed is written to the pipe.
pid_t StartWriter(const std::string& path, const std::string& serial, int runs, int pipeFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::string error;
  auto store = HistoryStore::Open(path, error);
  if (!store) _exit(2);
  for (int k = 0; k < runs; ++k) {
    const auto id = store->StoreRun(Drive(serial), Bench(1e8 + k, kNoon + k * 1s));
    if (!id || !store->StoreReading(Drive(serial), {kNoon + k * 1s, 30, {{9, k}}})) _exit(3);
    if (pipeFd >= 0 && write(pipeFd, &*id, sizeof *id) != sizeof *id) _exit(4);
  }
  _exit(0);
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(HistoryStoreTest, TwoProgramsWriteAtOnceAndNeitherLosesARun) {
  { OpenStore(); }
  const pid_t a = StartWriter(path_, "A", 150, -1);
  const pid_t b = StartWriter(path_, "B", 150, -1);
  EXPECT_EQ(WaitFor(a), 0);
  EXPECT_EQ(WaitFor(b), 0);
  auto store = OpenStore();
  EXPECT_EQ(store->Load(Drive("A")).runs.size(), 150u);
  EXPECT_EQ(store->Load(Drive("B")).readings.size(), 150u);
  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
}

TEST_F(HistoryStoreTest, AWriterKilledMidWriteLosesNothingItCommitted) {
  { OpenStore(); }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t writer = StartWriter(path_, "A", 100000, fds[1]);
  close(fds[1]);
  std::vector<int64_t> committed;
  int64_t id = 0;
  while (committed.size() < 200 && read(fds[0], &id, sizeof id) == sizeof id) committed.push_back(id);
  kill(writer, SIGKILL);
  EXPECT_EQ(WaitFor(writer), 128 + SIGKILL);
  close(fds[0]);
  ASSERT_EQ(committed.size(), 200u);

  EXPECT_EQ(Query(path_, "PRAGMA integrity_check"), "ok");
  auto store = OpenStore();
  std::set<int64_t> kept;
  for (const StoredRun& run : store->Load(Drive("A")).runs) kept.insert(run.id);
  for (int64_t c : committed) EXPECT_TRUE(kept.count(c)) << "run " << c << " was committed and is gone";
  // The store goes on where the killed writer stopped.
  EXPECT_TRUE(store->StoreRun(Drive("A"), Bench(1e8, kNoon + 100h)));
}

TEST(HistoryIdentityTest, ADriveIsKnownByItsWwnElseItsImageElseModelAndSerialElseItsPath) {
  struct Case {
    const char* wwn;
    const char* image;
    const char* model;
    const char* serial;
    const char* key;
    DriveKeyKind kind;
  };
  const Case cases[] = {
      {"naa.5000c500a1b2c3d4", "", "KVX DISK", "S1", "wwn:naa.5000c500a1b2c3d4", DriveKeyKind::kWwn},
      {"", "/srv/images/a.img", "a.img", "", "path:/srv/images/a.img", DriveKeyKind::kPath},
      {"", "", "KVX DISK", "S1", "serial:KVX DISK/S1", DriveKeyKind::kModelSerial},
      {"", "", "KVX DISK", "", "path:/dev/sdq", DriveKeyKind::kPath},
  };
  for (const Case& c : cases) {
    DriveRecord record;
    record.devicePath = "/dev/sdq";
    record.origin = {c.wwn, c.image};
    record.model = c.model;
    record.serial = c.serial;
    const DriveIdentity id = IdentityOf(record);
    EXPECT_EQ(id.key, c.key);
    EXPECT_EQ(id.kind, c.kind);
  }
}

}  // namespace
}  // namespace kvx
