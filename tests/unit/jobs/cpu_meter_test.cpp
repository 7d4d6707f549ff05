#include "jobs/cpu_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

// A proc tree whose stat file a test replaces between samples.
class CpuMeterTest : public ::testing::Test {
 protected:
  void UseStat(const std::string& fixture) {
    std::filesystem::copy_file(std::string(KVX_TEST_DATA) + "/proc_stat/" + fixture,
                               proc_.Path("stat"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  test::ScopedFakeClock clock_;
  test::TempTree proc_;
};

TEST_F(CpuMeterTest, UsageBetweenSamples) {
  struct Case {
    const char* baseline;
    const char* sample;
    double seconds;
    int expected;
  };
  const Case cases[] = {
      {"one_cpu_a.stat", "one_cpu_b.stat", 1.0, 0},     // one processor idle all along
      {"one_cpu_a.stat", "one_cpu_b.stat", 2.0, 50},
      {"two_cpus_a.stat", "two_cpus_b.stat", 1.0, 50},  // one of two busy (iowait counts as idle)
      {"two_cpus_b.stat", "two_cpus_c.stat", 1.0, 0},
      // The kernel counts idle time in whole ticks: over a short interval it
      // can exceed the time that passed, which is no usage below 0.
      {"one_cpu_a.stat", "one_cpu_b.stat", 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample << " after " << c.seconds << " s");
    UseStat(c.baseline);
    ASSERT_EQ(1, CpuMeterStart(proc_.root()));
    UseStat(c.sample);
    clock_.AdvanceSeconds(c.seconds);
    EXPECT_EQ(c.expected, CpuMeterSample());
  }
}

TEST_F(CpuMeterTest, FirstSampleIsMeasuredFromTheStartsBaseline) {
  UseStat("two_cpus_a.stat");
  ASSERT_EQ(1, CpuMeterStart(proc_.root()));
  UseStat("two_cpus_b.stat");
  clock_.AdvanceSeconds(1.0);
  EXPECT_EQ(50, CpuMeterSample());
  UseStat("two_cpus_c.stat");
  clock_.AdvanceSeconds(1.0);
  EXPECT_EQ(0, CpuMeterSample()) << "each sample from the previous one";
  EXPECT_EQ(1, CpuMeterStop());
}

TEST_F(CpuMeterTest, FailuresAreMinusOne) {
  EXPECT_EQ(-1, CpuMeterStart(proc_.root())) << "no stat file";
  EXPECT_EQ(-1, CpuMeterSample());

  UseStat("one_cpu_a.stat");
  ASSERT_EQ(1, CpuMeterStart(proc_.root()));
  std::filesystem::remove(proc_.Path("stat"));
  clock_.AdvanceSeconds(1.0);
  EXPECT_EQ(-1, CpuMeterSample());

  UseStat("one_cpu_a.stat");
  ASSERT_EQ(1, CpuMeterStart(proc_.root()));
  EXPECT_EQ(-1, CpuMeterSample()) << "no time has passed: no division by zero";
}

// The sampler reads every period on its own clock and once more at the
// end; readings that fail are left out, not counted as shares.
TEST(CpuSampler, ReadsEveryPeriodAndAtTheEnd) {
  CpuSampler sampler(kDefaultProcRoot, std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  const CpuReadings readings = sampler.Finish();
  EXPECT_GE(readings.count, 2) << "some of the three periods and the end";
  EXPECT_LE(readings.count, 5);
  EXPECT_GE(readings.sum, 0);
  EXPECT_LE(readings.sum, 100 * readings.count);

  CpuSampler unreadable("/nonexistent-kvx-proc", std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const CpuReadings none = unreadable.Finish();
  EXPECT_EQ(0, none.count);
  EXPECT_EQ(0, none.sum);
}

}  // namespace
}  // namespace kvx
