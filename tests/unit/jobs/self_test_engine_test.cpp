#include "jobs/self_test_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fakes/fake_health_drive.h"

#include <algorithm>

namespace kvx {
namespace {

using namespace std::chrono_literals;

SelfTestSupport AtaSupport() {
  SelfTestSupport s;
  s.shortTest = s.extended = true;
  s.shortMinutes = 2;
  s.extendedMinutes = 54;
  return s;
}

struct Rig {
  test::FakeHealthDrive drive{AtaSupport()};
  std::stop_source stop;
  std::vector<SelfTestProgress> seen;
  std::atomic<bool> abort{false};
  SelfTestOptions options;
  std::function<void(const SelfTestProgress&)> onProgress;

  Rig() {
    options.poll = 1ms;
    options.abort = &abort;
  }
  RunOutcome<SelfTestRun> Run(SelfTestCommand command) {
    RunFeed<SelfTestProgress> feed(stop.get_token(), [this](SelfTestProgress p) {
      seen.push_back(p);
      if (onProgress) onProgress(p);
    }, 0ms);
    return RunSelfTest(drive, command, AtaSupport(), options, feed);
  }
};

// The progress counts down with the drive's expected time left; the end is
// the log's new entry and the health read after it.
TEST(SelfTestEngine, FollowsTheTestToItsLoggedOutcome) {
  Rig rig;
  const RunOutcome<SelfTestRun> out = rig.Run(SelfTestCommand::kShort);
  EXPECT_EQ(RunEnd::kCompleted, out.end);
  EXPECT_TRUE(out.result.finished);
  ASSERT_EQ(4u, rig.seen.size());
  for (size_t i = 0; i < rig.seen.size(); ++i) {
    EXPECT_EQ(100 - 25 * static_cast<int>(i), rig.seen[i].remainingPercent);
    EXPECT_EQ(SelfTestKind::kShort, rig.seen[i].kind);
  }
  EXPECT_EQ(90s, rig.seen[1].timeLeft);  // 75 % of the drive's 2 minutes
  ASSERT_TRUE(out.result.outcome);
  EXPECT_EQ(SelfTestStatus::kPassed, out.result.outcome->status);
  ASSERT_EQ(1u, out.result.health.logs.selfTests.size());
  EXPECT_EQ(std::vector<SelfTestCommand>{SelfTestCommand::kShort}, rig.drive.Sent());
}

// A failed test carries its LBA, and the health read after it fails.
TEST(SelfTestEngine, FailedTestFailsTheVerdict) {
  Rig rig;
  rig.drive.SetOutcome(SelfTestStatus::kFailedRead, 123456);
  const RunOutcome<SelfTestRun> out = rig.Run(SelfTestCommand::kExtended);
  ASSERT_TRUE(out.result.outcome);
  EXPECT_EQ(SelfTestStatus::kFailedRead, out.result.outcome->status);
  EXPECT_EQ(123456u, out.result.outcome->firstErrorLba);
  EXPECT_EQ(SelfTestKind::kExtended, out.result.outcome->kind);
  EXPECT_EQ(HealthVerdict::kFailing, out.result.health.verdict);
  EXPECT_TRUE(LastSelfTestFailed(out.result.health));
}

// A stop ends the watching only: no abort is sent and the drive's test goes on.
TEST(SelfTestEngine, StopLeavesTheTestRunning) {
  Rig rig;
  rig.drive.HoldAt(100);
  rig.onProgress = [&](const SelfTestProgress&) {
    if (rig.drive.StateReads() > 2) rig.stop.request_stop();
  };
  const RunOutcome<SelfTestRun> out = rig.Run(SelfTestCommand::kShort);
  EXPECT_EQ(RunEnd::kStopped, out.end);
  EXPECT_FALSE(out.result.finished);
  EXPECT_FALSE(out.result.outcome);
  EXPECT_EQ(std::vector<SelfTestCommand>{SelfTestCommand::kShort}, rig.drive.Sent());
  EXPECT_TRUE(out.result.health.logs.state.running);
}

// The viewer's abort is sent once; the run follows the drive to the end and
// takes the aborted entry as the outcome.
TEST(SelfTestEngine, AbortIsSentOnceAndEndsTheTest) {
  Rig rig;
  rig.drive.HoldAt(100);
  rig.onProgress = [&](const SelfTestProgress&) {
    if (rig.drive.StateReads() == 2) rig.abort = true;
  };
  const RunOutcome<SelfTestRun> out = rig.Run(SelfTestCommand::kShort);
  EXPECT_EQ(RunEnd::kCompleted, out.end);
  EXPECT_EQ((std::vector<SelfTestCommand>{SelfTestCommand::kShort, SelfTestCommand::kAbort}), rig.drive.Sent());
  ASSERT_TRUE(out.result.outcome);
  EXPECT_EQ(SelfTestStatus::kAborted, out.result.outcome->status);
  EXPECT_FALSE(HealthVerdict::kFailing == out.result.health.verdict);
}

// A refusal fails the run at once, naming the command; without --wait the
// command is all; an abort takes the newest entry.
TEST(SelfTestEngine, RefusedCommandsAndNoWait) {
  Rig refused;
  refused.drive.RefuseCommands();
  const RunOutcome<SelfTestRun> failed = refused.Run(SelfTestCommand::kShort);
  EXPECT_EQ(RunEnd::kFailed, failed.end);
  EXPECT_EQ("start the short self-test (the drive refused)", failed.error.context);
  EXPECT_TRUE(refused.seen.empty());

  Rig started;
  started.options.wait = false;
  const RunOutcome<SelfTestRun> sent = started.Run(SelfTestCommand::kExtended);
  EXPECT_EQ(RunEnd::kCompleted, sent.end);
  EXPECT_FALSE(sent.result.finished);
  EXPECT_FALSE(sent.result.outcome);
  EXPECT_EQ(0, started.drive.StateReads());
  EXPECT_TRUE(sent.result.health.logs.state.running);

  const RunOutcome<SelfTestRun> aborted = started.Run(SelfTestCommand::kAbort);
  ASSERT_TRUE(aborted.result.outcome);
  EXPECT_EQ(SelfTestStatus::kAborted, aborted.result.outcome->status);
  EXPECT_EQ(SelfTestKind::kExtended, aborted.result.outcome->kind);
}

TEST(SelfTestEngine, TimeLeft) {
  EXPECT_EQ(std::nullopt, SelfTestTimeLeft(0, 50));
  EXPECT_EQ(3240s, SelfTestTimeLeft(54, 100));
  EXPECT_EQ(60s, SelfTestTimeLeft(2, 50));
  EXPECT_EQ(0s, SelfTestTimeLeft(2, 0));
}

}  // namespace
}  // namespace kvx
