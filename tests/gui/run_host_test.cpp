#include "jobs/run_host.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>

#include <chrono>
#include <thread>

#include "jobs/power_scheme.h"
#include "tests/fakes/fake_guard.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/benchmark_page_rig.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

using test::FakeControl;
using test::FakeTimerOwner;

// A page with its host and a cpufreq tree whose governor the guard may
// switch.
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

  test::GovernorTree sys;
  FakeTimerOwner window;
  FakeControl exitButton, selector, otherStart;
  GuardedControl* const starts[1] = {&otherStart};
  bool switched = false;
  int gone = 0;
  QObject page;
  RunHost host{&page};
};

// What each form of the guard holds during a run and gives back at its end.
TEST(RunHost, GuardFormsHoldTheirControls) {
  const struct {
    RunGuard guard;
    bool exitLocked, selectorLocked, startsDisabled, refreshStopped, powerSwitched;
    bool refreshRenewed;  // a fresh refresh timer after the end
  } cases[] = {
      {RunGuard::kNone, false, false, false, false, false, false},
      {RunGuard::kExclusive, true, true, true, true, true, true},
      {RunGuard::kLockWithPowerScheme, true, true, true, false, true, false},
      {RunGuard::kLock, true, true, false, false, false, false},
      {RunGuard::kTestsApart, false, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.guard));
    HostRig rig;
    const auto before = rig.window.running;
    ASSERT_EQ(1u, before.size());
    rig.host.Begin(c.guard, rig.switched, rig.starts);
    EXPECT_EQ(c.exitLocked, !rig.exitButton.enabled);
    EXPECT_EQ(c.selectorLocked, !rig.selector.enabled);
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
