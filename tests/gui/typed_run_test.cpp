// The run host's typed runs: snapshots and the outcome go to the page's
// thread by value and no worker ever waits for the page.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "jobs/power_scheme.h"
#include "jobs/run_host.h"
#include "tests/fakes/fake_guard.h"
#include "tests/gui/benchmark_page_rig.h"  // WaitUntil
#include "tests/gui/page_rig.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

struct Progress {
  int step = 0;
};
struct Totals {
  int steps = 0;
};
using Outcome = RunOutcome<Totals>;

// A page object with its host, the main controls the guard holds, and a
// record of what the host showed of the run.
struct TypedRig {
  TypedRig() {
    SetPowerSchemeRoot(sys.root());
    RegisterMainControls(&window, &exitButton, &selector);
  }
  ~TypedRig() {
    host.Close();
    RegisterMainControls(nullptr, nullptr, nullptr);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
  }
  bool Begin() { return host.BeginRun(RunGuard::kExclusive, switched, starts); }

  test::GovernorTree sys;
  test::FakeTimerOwner window;
  test::FakeControl exitButton, selector, otherStart;
  GuardedControl* const starts[1] = {&otherStart};
  bool switched = false;
  QObject page;
  std::vector<bool> shown;  // each showRunning call
  RunHost host{&page, [this](bool running) { shown.push_back(running); }};
};

// The worker publishes every step and ends while the page's thread handles
// no events at all: it never waits for the page. The snapshots then arrive
// in order on the page's thread, and the outcome last, after the run has
// ended and given the guard back.
TEST(TypedRun, TheWorkerNeverWaitsForThePage) {
  TypedRig rig;
  ASSERT_TRUE(rig.Begin());
  EXPECT_FALSE(rig.exitButton.enabled);
  std::atomic<bool> workerDone{false};
  std::vector<int> drawn;
  bool onPageThread = true;
  int ends = 0;
  bool guardBackAtEnd = false;
  rig.host.Run<Progress, Totals>(
      [&](RunFeed<Progress>& feed) {
        for (int i = 1; i <= 500; ++i) feed.Publish({i});
        workerDone = true;
        return Outcome{RunEnd::kCompleted, {}, {500}};
      },
      [&](Progress p) {
        onPageThread &= QThread::currentThread() == rig.page.thread();
        drawn.push_back(p.step);
      },
      [&](Outcome outcome) {
        ++ends;
        guardBackAtEnd = rig.exitButton.enabled && !rig.host.running();
        EXPECT_EQ(RunEnd::kCompleted, outcome.end);
        EXPECT_EQ(500, outcome.result.steps);
      });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!workerDone && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(workerDone) << "the worker waited for a page that handled nothing";
  EXPECT_TRUE(drawn.empty());
  ASSERT_TRUE(test::WaitUntil([&] { return ends == 1 && !rig.host.WorkerAlive(); }, 10000));
  ASSERT_EQ(500u, drawn.size());
  for (size_t k = 0; k < drawn.size(); ++k) ASSERT_EQ(static_cast<int>(k) + 1, drawn[k]);
  EXPECT_TRUE(onPageThread);
  EXPECT_TRUE(guardBackAtEnd);
  EXPECT_EQ((std::vector<bool>{true, false}), rig.shown);
}

// Offer passes a snapshot on at most every interval, so a fast loop does
// not flood the page.
TEST(TypedRun, OfferIsThrottled) {
  std::vector<int> seen;
  RunFeed<Progress> feed(std::stop_token{}, [&](Progress p) { seen.push_back(p.step); }, 20ms);
  const auto end = std::chrono::steady_clock::now() + 100ms;
  int offered = 0;
  while (std::chrono::steady_clock::now() < end) feed.Offer({++offered});
  EXPECT_GT(offered, 1000);
  EXPECT_GE(seen.size(), 2u);
  EXPECT_LE(seen.size(), 7u);
  EXPECT_EQ(1, seen.front()) << "the first offer goes through";
}

// The Stop click ends the run at once; the worker answers at its next
// poll, its later snapshots are dropped, and its outcome still arrives.
TEST(TypedRun, StopEndsTheRunAtOnce) {
  TypedRig rig;
  ASSERT_TRUE(rig.Begin());
  std::atomic<int> published{0};
  int drawnAfterStop = 0;
  bool stopped = false;
  std::vector<RunEnd> ends;
  rig.host.Run<Progress, Totals>(
      [&](RunFeed<Progress>& feed) {
        int n = 0;
        while (!feed.StopRequested()) {
          feed.Publish({++n});
          published = n;
          std::this_thread::sleep_for(1ms);
        }
        for (int k = 0; k < 10; ++k) feed.Publish({-1});
        return Outcome{RunEnd::kStopped, {}, {n}};
      },
      [&](Progress p) { drawnAfterStop += stopped || p.step < 0; },
      [&](Outcome outcome) { ends.push_back(outcome.end); });
  ASSERT_TRUE(test::WaitUntil([&] { return published > 5; }, 10000));
  rig.host.StopRun();
  stopped = true;
  EXPECT_FALSE(rig.host.running());
  EXPECT_TRUE(rig.exitButton.enabled);
  EXPECT_EQ((std::vector<bool>{true, false}), rig.shown);
  ASSERT_TRUE(test::WaitUntil([&] { return !ends.empty() && !rig.host.WorkerAlive(); }, 10000));
  EXPECT_EQ(0, drawnAfterStop);
  EXPECT_EQ((std::vector<RunEnd>{RunEnd::kStopped}), ends);
  EXPECT_EQ((std::vector<bool>{true, false}), rig.shown) << "the late outcome showed nothing";
}

// A new start right after a stop first lets the stopped worker answer and
// leave, its outcome handled before the new run begins.
TEST(TypedRun, ANewStartWaitsForTheStoppedWorker) {
  TypedRig rig;
  ASSERT_TRUE(rig.Begin());
  std::atomic<bool> started{false};
  std::vector<std::string> events;
  rig.host.Run<Progress, Totals>(
      [&](RunFeed<Progress>& feed) {
        started = true;
        while (!feed.StopRequested()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);  // a slow last read
        return Outcome{RunEnd::kStopped, {}, {}};
      },
      [](Progress) {}, [&](Outcome) { events.push_back("first run's outcome"); });
  while (!started) std::this_thread::sleep_for(1ms);
  rig.host.StopRun();
  ASSERT_TRUE(rig.Begin());
  events.push_back("second run begun");
  EXPECT_FALSE(rig.host.WorkerAlive());
  EXPECT_EQ((std::vector<std::string>{"first run's outcome", "second run begun"}), events);
  EXPECT_TRUE(rig.host.running());
  rig.host.StopRun();
}

// An error box in the outcome's handler runs an event loop of its own;
// closing the program from inside it (a stop signal) returns at once and
// nothing is handled afterwards.
TEST(TypedRun, CloseFromInsideAnErrorBoxReturns) {
  TypedRig rig;
  ASSERT_TRUE(rig.Begin());
  ASSERT_TRUE(rig.switched);
  bool closedInBox = false;
  std::chrono::steady_clock::duration closeTook{};
  int drawnAfterClose = 0;
  rig.host.Run<Progress, Totals>(
      [&](RunFeed<Progress>&) {
        return Outcome{RunEnd::kFailed, {5, "read at LBA 2048"}, {}};
      },
      [&](Progress) { drawnAfterClose += closedInBox; },
      [&](Outcome outcome) {
        EXPECT_EQ(5, outcome.error.errnum);
        QEventLoop box;
        QTimer::singleShot(20, [&] {
          const auto start = std::chrono::steady_clock::now();
          rig.host.Close();
          closeTook = std::chrono::steady_clock::now() - start;
          closedInBox = true;
          box.quit();
        });
        box.exec();
      });
  ASSERT_TRUE(test::WaitUntil([&] { return closedInBox; }, 10000));
  EXPECT_LT(closeTook, 2s);
  EXPECT_EQ(RunState::kClosed, rig.host.state());
  EXPECT_FALSE(rig.host.WorkerAlive());
  EXPECT_EQ("powersave", rig.sys.Governor());
  EXPECT_FALSE(rig.host.BeginRun(RunGuard::kNone, rig.switched, {}));
  QTest::qWait(20);
  EXPECT_EQ(0, drawnAfterClose);
}

}  // namespace
}  // namespace kvx
