#include "platform/cpu_governor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

constexpr const char* kCpufreq = "devices/system/cpu/cpufreq/";

std::string FileText(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(CpuGovernor, PoliciesInNumberOrder) {
  test::TempTree sys;
  for (const char* name : {"policy10", "policy2", "policy0", "boost", "policyX"})
    sys.MakeDir(std::string(kCpufreq) + name);
  const std::string base = sys.Path(kCpufreq);
  EXPECT_EQ(std::vector<std::string>({base + "policy0", base + "policy2", base + "policy10"}),
            CpuFreqPolicies(sys.root()));
  EXPECT_TRUE(CpuFreqPolicies(sys.Path("none")).empty());
}

TEST(CpuGovernor, ReadsOffersAndWritesTheGovernor) {
  test::TempTree sys;
  sys.Write(std::string(kCpufreq) + "policy0/scaling_governor", "performance\n");
  sys.Write(std::string(kCpufreq) + "policy0/scaling_available_governors",
            "conservative ondemand userspace powersave performance schedutil \n");
  const std::string policy = sys.Path(std::string(kCpufreq) + "policy0");

  std::string governor;
  ASSERT_TRUE(ReadGovernor(policy, governor));
  EXPECT_EQ("performance", governor);
  EXPECT_EQ(6u, AvailableGovernors(policy).size());
  EXPECT_EQ("schedutil", AvailableGovernors(policy).back());
  EXPECT_TRUE(MayWriteGovernor(policy));

  // A shorter name replaces the longer one whole.
  ASSERT_TRUE(WriteGovernor(policy, "schedutil"));
  EXPECT_EQ("schedutil", FileText(policy + "/scaling_governor"));

  const std::string missing = sys.Path(std::string(kCpufreq) + "policy1");
  EXPECT_FALSE(ReadGovernor(missing, governor));
  EXPECT_TRUE(AvailableGovernors(missing).empty());
  EXPECT_FALSE(MayWriteGovernor(missing));
  EXPECT_FALSE(WriteGovernor(missing, "performance"));
}

TEST(CpuGovernor, NameLists) {
  EXPECT_EQ(std::vector<std::string>({"a", "bb"}), ParseNameList("  a\tbb \n"));
  EXPECT_TRUE(ParseNameList("\n").empty());
}

}  // namespace
}  // namespace kvx
