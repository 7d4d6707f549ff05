#include "jobs/run_guard.h"

#include <gtest/gtest.h>

#include "jobs/power_scheme.h"
#include "tests/fakes/fake_guard.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::FakeControl;
using test::FakeTimerOwner;

class RunGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPowerSchemeRoot(emptySys_.root());  // no cpufreq: nothing to switch
    RegisterMainControls(&window_, &exit_, &selector_);
  }
  void TearDown() override {
    RegisterMainControls(nullptr, nullptr, nullptr);
    SetPowerSchemeRoot(kDefaultSysRoot);
  }

  bool MainEnabled() const { return exit_.enabled && selector_.enabled; }
  bool MainDisabled() const { return !exit_.enabled && !selector_.enabled; }
  bool StartsEnabled() const { return benchmark_.enabled && errorScan_.enabled && erase_.enabled; }
  bool StartsDisabled() const {
    return !benchmark_.enabled && !errorScan_.enabled && !erase_.enabled;
  }
  // The one refresh timer, or fails.
  int RefreshTimer() const {
    EXPECT_EQ(1u, window_.running.size());
    if (window_.running.size() != 1) return 0;
    EXPECT_EQ(std::make_pair(kRefreshTimerId, kRefreshPeriodMs), window_.running.begin()->second);
    return window_.running.begin()->first;
  }

  test::TempTree emptySys_;
  FakeTimerOwner window_;
  FakeControl exit_, selector_, benchmark_, errorScan_, erase_;
  GuardedControl* const buttons_[3] = {&benchmark_, &errorScan_, &erase_};
};

TEST_F(RunGuardTest, ExclusiveTestHoldsTheWindowAndStopsTheRefresh) {
  const int first = RefreshTimer();
  ASSERT_NE(0, first);

  bool switched = true;
  BeginExclusiveTest(switched, buttons_);
  EXPECT_TRUE(MainDisabled());
  EXPECT_TRUE(StartsDisabled());
  EXPECT_TRUE(window_.running.empty());
  EXPECT_FALSE(switched);

  EndExclusiveTest(switched, buttons_);
  EXPECT_TRUE(MainEnabled());
  EXPECT_TRUE(StartsEnabled());
  const int fresh = RefreshTimer();
  EXPECT_NE(first, fresh) << "the next refresh is a full period after the end";

  // A second end (a stopped worker's answer) leaves one fresh timer.
  EndExclusiveTest(switched, buttons_);
  EXPECT_TRUE(MainEnabled());
  EXPECT_TRUE(StartsEnabled());
  EXPECT_NE(fresh, RefreshTimer());
}

TEST_F(RunGuardTest, KeepRefreshLeavesTheTimerAlone) {
  const int timer = RefreshTimer();
  LockMainControls(true);
  EXPECT_TRUE(MainDisabled());
  EXPECT_TRUE(StartsEnabled()) << "the pages disable the buttons they need";
  EXPECT_EQ(timer, RefreshTimer());
  UnlockMainControls(true);
  EXPECT_TRUE(MainEnabled());
  EXPECT_EQ(timer, RefreshTimer());
}

TEST_F(RunGuardTest, WorksBeforeAnyRegistration) {
  RegisterMainControls(nullptr, nullptr, nullptr);
  bool switched = true;
  BeginExclusiveTest(switched, {});
  EndExclusiveTest(switched, {});
  EXPECT_FALSE(switched);
}

}  // namespace
}  // namespace kvx
