#include "jobs/power_scheme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "jobs/run_guard.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

struct Policy {
  const char* governor;
  const char* available;
};

// A sysfs tree with one cpufreq policy per entry, in use for the test.
class PowerSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPowerSchemeRoot(sys_.root()); }
  void TearDown() override { SetPowerSchemeRoot(kDefaultSysRoot); }

  void MakePolicies(std::initializer_list<Policy> policies) {
    int n = 0;
    for (const Policy& p : policies) {
      const std::string dir = PolicyDir(n++);
      sys_.Write(dir + "/scaling_governor", std::string(p.governor) + "\n");
      sys_.Write(dir + "/scaling_available_governors", std::string(p.available) + "\n");
    }
  }
  static std::string PolicyDir(int n) {
    return "devices/system/cpu/cpufreq/policy" + std::to_string(n);
  }
  std::string Governor(int n) const {
    std::string governor;
    std::ifstream(sys_.Path(PolicyDir(n) + "/scaling_governor")) >> governor;
    return governor;
  }

  test::TempTree sys_;
  const StartButtonList noButtons_;
};

TEST_F(PowerSchemeTest, GovernorsSavedSwitchedAndRestored) {
  MakePolicies({{"schedutil", "performance schedutil"}, {"powersave", "performance powersave"}});
  bool switched = false;
  BeginExclusiveTest(switched, noButtons_);
  EXPECT_TRUE(switched);
  EXPECT_EQ("performance", Governor(0));
  EXPECT_EQ("performance", Governor(1));

  EndExclusiveTest(switched, noButtons_);
  EXPECT_EQ("schedutil", Governor(0));
  EXPECT_EQ("powersave", Governor(1));
}

TEST_F(PowerSchemeTest, OnlyPoliciesOfferingPerformanceSwitch) {
  MakePolicies({{"schedutil", "schedutil powersave"}, {"powersave", "powersave performance"}});
  ASSERT_TRUE(PrepareFullPowerScheme());
  ApplyFullPowerScheme();
  EXPECT_EQ("schedutil", Governor(0));
  EXPECT_EQ("performance", Governor(1));
  RestorePowerScheme();
  EXPECT_EQ("schedutil", Governor(0));
  EXPECT_EQ("powersave", Governor(1));
}

TEST_F(PowerSchemeTest, NoPerformanceGovernorAppliesNothingAndRestoresHarmlessly) {
  MakePolicies({{"schedutil", "schedutil powersave"}});
  bool switched = false;
  BeginExclusiveTest(switched, noButtons_);
  EXPECT_TRUE(switched) << "the saved governor is set again at the end";
  EXPECT_EQ("schedutil", Governor(0));
  EndExclusiveTest(switched, noButtons_);
  EXPECT_EQ("schedutil", Governor(0));
}

TEST_F(PowerSchemeTest, NothingToSwitchWithoutPolicies) {
  bool switched = true;
  BeginExclusiveTest(switched, noButtons_);
  EXPECT_FALSE(switched);
}

TEST_F(PowerSchemeTest, WithoutTheRightToWriteNothingIsChangedOrRestored) {
  MakePolicies({{"schedutil", "performance schedutil"}});
  const std::string governorFile = sys_.Path(PolicyDir(0) + "/scaling_governor");
  ASSERT_EQ(0, chmod(governorFile.c_str(), 0444));
  ASSERT_EQ(0, chmod(sys_.root().c_str(), 0755));
  // Root may write any file, so the check runs as an ordinary user.
  auto runAsUser = [&] {
    if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) std::_Exit(2);
    bool switched = true;
    BeginExclusiveTest(switched, noButtons_);
    const std::string during = Governor(0);
    EndExclusiveTest(switched, noButtons_);
    std::fprintf(stderr, "switched %d, governor %s, %s\n", switched, during.c_str(),
                 Governor(0).c_str());
    std::_Exit(0);
  };
  EXPECT_EXIT(runAsUser(), ::testing::ExitedWithCode(0),
              "switched 0, governor schedutil, schedutil");
  EXPECT_EQ("schedutil", Governor(0));
}

}  // namespace
}  // namespace kvx
