#include "jobs/self_test_engine.h"

#include <condition_variable>
#include <mutex>
#include <string>

#include "jobs/self_test_texts.h"

namespace kvx {
namespace {

using Clock = std::chrono::steady_clock;

// Sleeps for the poll interval unless a stop comes first; false on a stop.
bool Pause(const std::stop_token& stop, std::chrono::milliseconds poll) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, poll, [] { return false; });
  return !stop.stop_requested();
}

// The newest log entry of the test's kind; else, for ATA, the status byte's
// account of the last test.
std::optional<SelfTestEntry> OutcomeOf(const DriveLogs& logs, std::optional<SelfTestKind> kind,
                                       const SelfTestState& last) {
  if (!logs.selfTests.empty() && (!kind || logs.selfTests.front().kind == *kind))
    return logs.selfTests.front();
  if (!kind || !last.lastStatus) return std::nullopt;
  SelfTestEntry entry;
  entry.kind = *kind;
  entry.status = *last.lastStatus;
  return entry;
}

RunError ErrorOf(HealthDrive& drive, const std::string& doing) { return {drive.LastError(), doing}; }

}  // namespace

std::optional<std::chrono::seconds> SelfTestTimeLeft(uint32_t expectedMinutes, int remainingPercent) {
  if (expectedMinutes == 0) return std::nullopt;
  return std::chrono::seconds(int64_t{expectedMinutes} * 60 * remainingPercent / 100);
}

namespace {

// Follows the test until the drive says it has ended (true) or a stop or a
// failure ends the watching (false, with out's end and error set); sends
// the abort when the viewer asks for it.
bool FollowTest(HealthDrive& drive, SelfTestKind kind, uint32_t expectedMinutes,
                const SelfTestOptions& options, RunFeed<SelfTestProgress>& feed,
                RunOutcome<SelfTestRun>& out, SelfTestState& state) {
  const Clock::time_point started = Clock::now();
  SelfTestProgress progress{kind, 100, {}, SelfTestTimeLeft(expectedMinutes, 100), false};
  feed.Publish(progress);
  for (;;) {
    if (!Pause(feed.token(), options.poll)) {
      out.end = RunEnd::kStopped;
      return false;
    }
    if (options.abort && options.abort->load() && !progress.aborting) {
      if (!drive.Send(SelfTestCommand::kAbort)) {
        out.error = ErrorOf(drive, "abort the self-test (the drive refused)");
        return false;
      }
      progress.aborting = true;
    }
    if (!drive.ReadSelfTestState(state)) {
      out.error = ErrorOf(drive, "read the self-test's progress");
      return false;
    }
    if (!state.running) return true;
    progress.remainingPercent = state.remainingPercent;
    progress.elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started);
    progress.timeLeft = SelfTestTimeLeft(expectedMinutes, state.remainingPercent);
    feed.Publish(progress);
  }
}

}  // namespace

RunOutcome<SelfTestRun> RunSelfTest(HealthDrive& drive, SelfTestCommand command,
                                    const SelfTestSupport& support, const SelfTestOptions& options,
                                    RunFeed<SelfTestProgress>& feed) {
  RunOutcome<SelfTestRun> out;
  out.result.command = command;
  const std::optional<SelfTestKind> kind = KindOf(command);
  SelfTestState state;
  bool going = drive.Send(command);
  if (!going) {
    out.error = ErrorOf(drive, kind ? std::string("start the ") + SelfTestCommandName(command) +
                                          " self-test (the drive refused)"
                                    : "abort the self-test (the drive refused)");
  } else if (kind && options.wait) {
    going = out.result.finished =
        FollowTest(drive, *kind, ExpectedMinutes(support, *kind), options, feed, out, state);
  }
  // Whatever the end, the report shows the drive as it is now.
  out.result.health = drive.Read();
  if (!going) return out;
  if (!kind || out.result.finished) out.result.outcome = OutcomeOf(out.result.health.logs, kind, state);
  out.end = RunEnd::kCompleted;
  return out;
}

}  // namespace kvx
