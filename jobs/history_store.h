// The history database: every completed run of each drive and the readings
// of the health refresh, in SQLite (WAL, so the window and the metrics
// timer write at once and a killed writer loses nothing committed).
#pragma once

#include <QJsonObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/history_record.h"

struct sqlite3;

namespace kvx {

// The layout the store writes; an older database is migrated forward.
inline constexpr int kHistorySchemaVersion = 2;
// The name of the database in the state folder.
inline constexpr const char* kHistoryFileName = "history.db";

// Readings older than this are thinned to one per kThinSlot.
inline constexpr auto kThinAfter = std::chrono::hours(24);
inline constexpr auto kThinSlot = std::chrono::minutes(10);
// Readings older than this are dropped.
inline constexpr auto kKeepReadings = std::chrono::days(366);
// The readings the window's history view spans.
inline constexpr auto kShownReadings = std::chrono::days(30);
// The newest documents kept whole per drive and test; older runs keep their
// summary only.
inline constexpr int kKeptDocuments = 10;

// The drive a record is: its world wide name, else model and serial, else
// (loop devices and images, and disks that give neither) its path.
DriveIdentity IdentityOf(const DriveRecord& drive);

class HistoryStore {
 public:
  // Opens the database at path, making it and migrating it to the current
  // layout; null and why in error when it cannot.
  static std::unique_ptr<HistoryStore> Open(const std::string& path, std::string& error);
  // The database in the state folder (DefaultStateDir()).
  static std::unique_ptr<HistoryStore> OpenDefault(std::string& error);
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Keeps a completed run's report document; its id, or none (and why in
  // LastError).
  std::optional<int64_t> StoreRun(const DriveIdentity& drive, const QJsonObject& document);
  // Keeps a reading, then thins the drive's readings older than a day.
  bool StoreReading(const DriveIdentity& drive, const HealthReading& reading);

  // What is kept of the drive since a time (all of it by default): runs,
  // curves and regressions since then, readings since readingsSince (since
  // when not given). An unknown drive has none.
  DriveHistory Load(const DriveIdentity& drive, HistoryClock::time_point since = HistoryClock::time_point{},
                    std::optional<HistoryClock::time_point> readingsSince = std::nullopt) const;
  // Every run of the drive, oldest first.
  std::vector<StoredRun> Runs(const DriveIdentity& drive) const;
  // The newest reading of the drive.
  std::optional<HealthReading> LastReading(const DriveIdentity& drive) const;
  // The kept document of a run.
  std::optional<QJsonObject> Document(int64_t runId) const;
  // Every drive kept, by key.
  std::vector<DriveIdentity> Drives() const;
  // Drops all that is kept of the drive; whether it was known.
  bool Forget(const DriveIdentity& drive);

  const std::string& LastError() const { return error_; }

 private:
  explicit HistoryStore(sqlite3* db) : db_(db) {}
  std::optional<int64_t> DriveId(const DriveIdentity& drive, bool create);
  std::optional<int64_t> FindDrive(const std::string& key) const;
  bool Thin(int64_t driveId, HistoryClock::time_point now);
  bool Fail(const char* what) const;

  sqlite3* db_;
  mutable std::string error_;
};

}  // namespace kvx
