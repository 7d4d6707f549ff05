// A run of the drive's own self-test: the command sent, then, when asked,
// the drive's progress followed to the test's end and its log entry taken
// as the outcome. A stop ends only the watching: the drive's test goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "disk/drive_logs.h"
#include "jobs/health_drive.h"
#include "jobs/health_result.h"
#include "jobs/run_feed.h"

namespace kvx {

// A snapshot of a run under way.
struct SelfTestProgress {
  SelfTestKind kind = SelfTestKind::kShort;
  int remainingPercent = 100;
  std::chrono::seconds elapsed{0};
  std::optional<std::chrono::seconds> timeLeft;  // from the drive's expected duration
  bool aborting = false;                         // the abort has been sent
};

struct SelfTestRun {
  SelfTestCommand command = SelfTestCommand::kShort;
  bool finished = false;  // the drive ended the test while it was watched
  // How the test ended: the self-test log's newest entry of its kind (after
  // an abort, the newest entry).
  std::optional<SelfTestEntry> outcome;
  HealthResult health;  // read at the run's end
};

struct SelfTestOptions {
  bool wait = true;  // follow the test to its end; else only send the command
  std::chrono::milliseconds poll{std::chrono::seconds(2)};
  // Set by the viewer to abort the test under way (checked at each poll).
  const std::atomic<bool>* abort = nullptr;
};

// The time left of a test with remaining percent to go, from the drive's
// expected duration; none where the drive gives none.
std::optional<std::chrono::seconds> SelfTestTimeLeft(uint32_t expectedMinutes, int remainingPercent);

// Sends command (support: what the drive offers, for the expected
// duration) and, for a test with wait, follows it. Ends kFailed when the
// drive refuses the command or its progress cannot be read, kStopped on a
// stop (the test goes on), else kCompleted.
RunOutcome<SelfTestRun> RunSelfTest(HealthDrive& drive, SelfTestCommand command,
                                    const SelfTestSupport& support, const SelfTestOptions& options,
                                    RunFeed<SelfTestProgress>& feed);

}  // namespace kvx
