#include "jobs/aam_engine.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "disk/aam_commands.h"
#include "jobs/aam_texts.h"

namespace kvx {

namespace {

// The drive reports its new identification a moment after SET FEATURES.
constexpr auto kSetSettle = std::chrono::milliseconds(1000);

// One level's reads, each offered to the feed and the last one published.
RunEnd MeasureLevel(const AamRun& run, RunFeed<AamSnapshot>& feed, AamSnapshot& snapshot,
                    RunError& error) {
  snapshot.samples.clear();
  const RunEnd end = MeasureAccessTimes(
      run.drive, feed.token(), snapshot.samples, [&] { feed.Offer(snapshot); }, error);
  if (end == RunEnd::kCompleted) feed.Publish(snapshot);
  return end;
}

// The state fields read again, keeping what the run measured.
void TakeState(AamResult& result, const AamResult& now) {
  result.supported = now.supported;
  result.enabled = now.enabled;
  result.levelsRead = now.levelsRead;
  result.currentLevel = now.currentLevel;
  result.recommendedLevel = now.recommendedLevel;
}

}  // namespace

AamResult ReadAamState(const DriveRecord& drive) {
  AamResult state;
  state.model = drive.model;
  state.supported = drive.featAam == FeatureFlag::kSupported;
  if (!state.supported) return state;
  state.enabled = AamIsEnabled(drive);
  const int levels = AamReadLevels(drive);
  state.levelsRead = levels >= 0;
  if (state.levelsRead) {
    state.currentLevel = levels & 0xFF;
    state.recommendedLevel = levels >> 8;
  }
  return state;
}

bool SweepCanRestore(const AamResult& state) {
  return state.enabled && state.levelsRead && state.currentLevel >= kAamLevelMin &&
         state.currentLevel <= kAamLevelMax;
}

void SetAamLevel(const DriveRecord& drive, int level, DiskSystem& system, AamResult& state) {
  const bool taken = AamSetLevel(drive, static_cast<uint8_t>(level), system);
  std::this_thread::sleep_for(kSetSettle);
  TakeState(state, ReadAamState(drive));
  state.levelSet = level;
  state.levelTaken = taken;
}

RunOutcome<AamResult> RunAamTest(const AamRun& run, RunFeed<AamSnapshot>& feed) {
  RunOutcome<AamResult> outcome;
  outcome.result = run.state;
  AamSnapshot snapshot;
  outcome.end = MeasureLevel(run, feed, snapshot, outcome.error);
  outcome.result.test = std::move(snapshot.samples);
  return outcome;
}

RunOutcome<AamResult> RunAamSweep(const AamRun& run, RunFeed<AamSnapshot>& feed) {
  RunOutcome<AamResult> outcome;
  AamResult& result = outcome.result;
  result = run.state;
  result.sweep.clear();
  result.refusedLevel = 0;
  result.originalLevel = run.state.currentLevel;
  const std::vector<int> levels = AamSweepLevels();
  AamSnapshot snapshot;
  outcome.end = RunEnd::kCompleted;
  for (size_t i = 0; i < levels.size() && outcome.end == RunEnd::kCompleted; ++i) {
    if (feed.StopRequested()) {
      outcome.end = RunEnd::kStopped;
    } else if (!run.system || !AamSetLevel(run.drive, static_cast<uint8_t>(levels[i]), *run.system)) {
      result.refusedLevel = levels[i];
      outcome.end = RunEnd::kFailed;
      outcome.error = {EIO, "set AAM level " + std::to_string(levels[i])};
    } else {
      snapshot.levelIndex = static_cast<int>(i);
      outcome.end = MeasureLevel(run, feed, snapshot, outcome.error);
      if (outcome.end == RunEnd::kCompleted) {
        result.sweep.push_back({levels[i], AverageAccessUs(snapshot.samples)});
        snapshot.sweep = result.sweep;
        feed.Publish(snapshot);
      }
    }
  }
  result.restoreTaken = run.system && AamSetLevel(run.drive, static_cast<uint8_t>(result.originalLevel),
                                                  *run.system);
  std::this_thread::sleep_for(kSetSettle);
  TakeState(result, ReadAamState(run.drive));
  result.test = std::move(snapshot.samples);
  return outcome;
}

}  // namespace kvx
