// What the history keeps of a drive: the readings of the periodic health
// refresh, every completed run with its summary figures, and what looks
// worse than before.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

using HistoryClock = std::chrono::system_clock;

// How a drive is known across attachments, bus renames and reboots.
enum class DriveKeyKind {
  kWwn,          // its world wide name
  kModelSerial,  // model and serial number
  kPath,         // a loop device's image or an image file, by its path
};

// The kind as the history and its JSON name it.
constexpr const char* DriveKeyKindName(DriveKeyKind kind) {
  switch (kind) {
    case DriveKeyKind::kWwn: return "wwn";
    case DriveKeyKind::kModelSerial: return "model_serial";
    case DriveKeyKind::kPath: return "path";
  }
  return "path";
}

struct DriveIdentity {
  std::string key;  // unique: "wwn:naa.5000c500a1b2c3d4", "serial:MODEL/SERIAL", "path:/x.img"
  DriveKeyKind kind = DriveKeyKind::kPath;
  std::string model;
  std::string serial;
  std::string path;  // the device or image it was last seen as
};

// The keys of a reading's values: an ATA attribute by its id (1..255); an
// NVMe drive's health log fields from 1000 on.
enum HealthValueKey : int {
  kAttrReallocated = 5,
  kAttrPending = 197,
  kAttrUncorrectable = 198,
  kNvmePercentageUsed = 1000,
  kNvmeMediaErrors = 1001,
  kNvmeAvailableSpare = 1002,
  kNvmePowerOnHours = 1003,
  kNvmeUnsafeShutdowns = 1004,
  kNvmeDataUnitsRead = 1005,
  kNvmeDataUnitsWritten = 1006,
  kNvmeErrorLogEntries = 1007,
};

// One reading of the health refresh: the whole state at that moment.
struct HealthReading {
  HistoryClock::time_point at;
  std::optional<int> temperatureCelsius;
  std::map<int, int64_t> values;  // HealthValueKey or ATA attribute id -> raw value
};

// A completed run as the history lists it.
struct StoredRun {
  int64_t id = 0;
  std::string test;  // "bench", "scan", "health", ... as in its JSON document
  HistoryClock::time_point started;
  HistoryClock::time_point ended;
  std::string program;  // "korvex" or "korvexpro"
  std::string version;
  // What shaped the run, as one comparable text: runs with the same
  // settings can be compared ("mode=read block_bytes=65536").
  std::string settings;
  // Its figures by name: "average_bytes_per_s", "blocks_damaged", ...
  std::map<std::string, double> summary;
};

// A read benchmark's transfer-rate curve: position in percent -> bytes/s.
struct RateCurve {
  int64_t runId = 0;
  HistoryClock::time_point ended;
  std::vector<std::pair<double, double>> points;
};

enum class RegressionKind {
  kReallocatedGrew,     // ATA attribute 5
  kPendingGrew,         // ATA attribute 197
  kUncorrectableGrew,   // ATA attribute 198, NVMe media errors
  kPercentageUsedJump,  // NVMe percentage used
  kSlowerBenchmark,     // average below 80 % of the median of earlier runs
  kMoreDamagedBlocks,   // more damaged blocks than the last scan
};

struct Regression {
  RegressionKind kind;
  double previous = 0;  // the earlier count, percentage, median rate or damaged count
  double current = 0;
  HistoryClock::time_point since;  // when the earlier figure was taken
  HistoryClock::time_point at;     // when the current one was
};

struct DriveHistory {
  DriveIdentity drive;
  std::vector<HealthReading> readings;  // oldest first
  std::vector<StoredRun> runs;          // oldest first
  std::vector<RateCurve> benchCurves;   // read transfer curves, oldest first
  // Every reading and run that looked worse than what came before it,
  // oldest first.
  std::vector<Regression> regressions;
};

}  // namespace kvx
