#include "jobs/run_host.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>

#include <chrono>
#include <thread>

#include "jobs/job_state.h"
#include "jobs/power_scheme.h"
#include "tests/fakes/fake_guard.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/benchmark_page_rig.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

using test::FakeControl;
using test::FakeTimerOwner;

// A page with one job record, its host and a cpufreq tree whose governor
// the guard may switch.
struct HostRig {
  HostRig() {
    SetPowerSchemeRoot(sys.root());
    RegisterMainControls(&window, &exitButton, &selector);
    host.SetOnWorkersGone([this] { ++gone; });
  }
  ~HostRig() {
    host.Close();
    RegisterMainControls(nullptr, nullptr, nullptr);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
  }
  std::string Governor() const { return sys.Governor(); }
  // A worker that reports until it is asked to stop, then says so.
  void StartPollingWorker(const ProgressSink& sink) {
    host.StartWorker([this, sink] {
      int n = 0;
      while (state != kStateStopRequested) {
        sink(kStateRunning, ++n);
        std::this_thread::sleep_for(1ms);
      }
      sink(kStateStopRequested, n);
    });
  }

  test::GovernorTree sys;
  FakeTimerOwner window;
  FakeControl exitButton, selector, otherStart;
  GuardedControl* const starts[1] = {&otherStart};
  bool switched = false;
  int gone = 0;
  QObject page;
  std::atomic<int> state{kStateIdle};
  RunHost host{&page, state};
};

// Each report runs on the page's thread while its worker waits; the end
// of the last worker is announced once, on the page's thread.
TEST(RunHost, ReportsRunOnThePageThreadWhileTheWorkerWaits) {
  HostRig rig;
  std::vector<int> handled;
  bool onPageThread = true;
  const ProgressSink sink = rig.host.Bridge([&](int, int detail) {
    onPageThread &= QThread::currentThread() == rig.page.thread();
    handled.push_back(detail);
  });
  std::vector<size_t> seenByWorker;
  rig.host.Begin(RunGuard::kNone, rig.switched, {});
  rig.host.StartWorker([&] {
    for (int i = 1; i <= 5; ++i) {
      sink(0, i);
      seenByWorker.push_back(handled.size());  // read only after the handler returned
    }
  });
  ASSERT_TRUE(test::WaitUntil([&] { return !rig.host.WorkerAlive(); }, 10000));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), handled);
  EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4, 5}), seenByWorker);
  EXPECT_TRUE(onPageThread);
  EXPECT_EQ(RunState::kRunning, rig.host.state());
  rig.host.End();
  EXPECT_EQ(RunState::kIdle, rig.host.state());
  QTest::qWait(20);
  EXPECT_EQ(1, rig.gone);
}

// A stop is answered at the worker's next poll; a new start first lets
// that answer be handled and the worker leave.
TEST(RunHost, NewStartWaitsForTheStoppedWorkersAnswer) {
  HostRig rig;
  int answers = 0;
  const ProgressSink sink = rig.host.Bridge([&](int code, int) {
    if (code == kStateStopRequested) ++answers;
  });
  rig.host.Begin(RunGuard::kExclusive, rig.switched, rig.starts);
  rig.StartPollingWorker(sink);
  QTest::qWait(20);
  rig.host.RequestStop();
  rig.host.End();
  EXPECT_TRUE(rig.host.WorkerAlive()) << "its answer has not been handled yet";
  rig.host.WaitForStoppedWorkers();
  EXPECT_FALSE(rig.host.WorkerAlive());
  EXPECT_EQ(1, answers);
  EXPECT_EQ(1, rig.gone);
  EXPECT_EQ(kStateStopRequested, rig.state.load());
}

// The program closing while a worker waits for a report that is never
// handled: the report is dropped, the worker joined, the power scheme set
// back, and nothing is reported or started afterwards.
TEST(RunHost, CloseDuringABlockingReportJoinsAndRestores) {
  HostRig rig;
  int handled = 0;
  const ProgressSink sink = rig.host.Bridge([&](int, int) { ++handled; });
  rig.host.Begin(RunGuard::kExclusive, rig.switched, rig.starts);
  ASSERT_TRUE(rig.switched);
  EXPECT_EQ("performance", rig.Governor());
  std::atomic<bool> reported{false};
  rig.host.StartWorker([&] {
    reported = true;
    sink(0, 1);  // blocks: the test runs no events until Close
    while (rig.state != kStateStopRequested) std::this_thread::sleep_for(1ms);
    sink(kStateStopRequested, 0);
  });
  while (!reported) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);

  const auto start = std::chrono::steady_clock::now();
  rig.host.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(rig.host.WorkerAlive());
  EXPECT_EQ(RunState::kClosed, rig.host.state());
  EXPECT_EQ("powersave", rig.Governor());
  EXPECT_EQ(1, rig.gone);

  bool ranAfterClose = false;
  rig.host.StartWorker([&] { ranAfterClose = true; });
  QTest::qWait(20);
  EXPECT_EQ(0, handled);
  EXPECT_FALSE(ranAfterClose);
}

// What each form of the guard holds during a run and gives back at its end.
TEST(RunHost, GuardFormsHoldTheirControls) {
  const struct {
    RunGuard guard;
    bool mainLocked, startsDisabled, refreshStopped, powerSwitched;
    bool refreshRenewed;  // a fresh refresh timer after the end
  } cases[] = {
      {RunGuard::kNone, false, false, false, false, false},
      {RunGuard::kExclusive, true, true, true, true, true},
      {RunGuard::kLockWithPowerScheme, true, true, false, true, false},
      {RunGuard::kLock, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.guard));
    HostRig rig;
    const auto before = rig.window.running;
    ASSERT_EQ(1u, before.size());
    rig.host.Begin(c.guard, rig.switched, rig.starts);
    EXPECT_EQ(c.mainLocked, !rig.exitButton.enabled && !rig.selector.enabled);
    EXPECT_EQ(c.startsDisabled, !rig.otherStart.enabled);
    EXPECT_EQ(c.refreshStopped, rig.window.running.empty());
    EXPECT_EQ(c.powerSwitched ? "performance" : "powersave", rig.Governor());
    rig.host.End();
    EXPECT_TRUE(rig.exitButton.enabled && rig.selector.enabled && rig.otherStart.enabled);
    EXPECT_EQ("powersave", rig.Governor());
    ASSERT_EQ(1u, rig.window.running.size());
    EXPECT_EQ(c.refreshRenewed, rig.window.running != before);
  }
}

}  // namespace
}  // namespace kvx
