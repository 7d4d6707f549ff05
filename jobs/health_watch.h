// What korvex metrics remembers of each disk between two runs, and the
// changes worth a journal entry: a new verdict, or the temperature reaching
// or leaving the critical temperature.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/health_metrics.h"

namespace kvx {

// A disk's state as one run saw it: the verdict's name ("ok", "warning",
// "failing", "unknown") and "critical" or "normal" for the temperature,
// empty while no temperature has been read.
struct WatchedState {
  std::string verdict;
  std::string temperature;
  bool operator==(const WatchedState&) const = default;
};

// Keyed by the disk's identity: its model and serial, or its device path
// for a disk without a serial (an image, a loop device).
using WatchState = std::map<std::string, WatchedState>;

enum class HealthChangeKind { kVerdict, kTemperature };

struct HealthChange {
  HealthChangeKind kind = HealthChangeKind::kVerdict;
  std::string device;
  std::string model;
  std::string serial;
  std::string oldState;
  std::string newState;
  std::optional<int> temperatureCelsius;
  int criticalCelsius = 0;
};

// The disk's identity as the state keys it.
std::string WatchKey(const DriveRecord& drive);

// The state after a run: every disk whose health was read takes what it
// shows now (a temperature not read keeps the last one); a disk not read,
// or not looked at in this run, keeps its state. A disk seen for the first
// time only enters the state. The changes come out in the disks' order.
struct WatchStep {
  WatchState state;
  std::vector<HealthChange> changes;
};
WatchStep WatchRun(const WatchState& before, const std::vector<DiskMetrics>& disks,
                   int criticalCelsius);

// The state file's text and back; a line that cannot be read is left out,
// a file of another format gives nothing.
std::string FormatWatchState(const WatchState& state);
std::optional<WatchState> ParseWatchState(std::string_view text);

// The journal entry of a change: its MESSAGE= and the fields a search can
// match (KORVEX_SERIAL=, KORVEX_OLD_STATE=, KORVEX_NEW_STATE=, ...), each
// as "NAME=value".
std::vector<std::string> JournalFields(const HealthChange& change);

}  // namespace kvx
