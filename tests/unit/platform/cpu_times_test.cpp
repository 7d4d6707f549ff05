#include "platform/cpu_times.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kvx {
namespace {

TEST(CpuTimes, ParsesIdleAndIowaitAndCountsProcessors) {
  struct Case {
    const char* what;
    const char* text;
    long ticksPerSecond;
    bool ok;
    uint64_t idleTime;
    int processors;
  };
  const Case cases[] = {
      {"two processors",
       "cpu  10 0 5 300 20 0 1 0 0 0\ncpu0 5 0 2 150 10 0 1 0 0 0\ncpu1 5 0 3 150 10 0 0 0 0 0\n",
       100, true, 320 * 100000ull, 2},
      // An offline processor has no line; only the lines count.
      {"gap in the numbers", "cpu  1 1 1 7 0\ncpu0 1 1 1 3 0\ncpu3 0 0 0 4 0\nintr 5\n", 100, true,
       7 * 100000ull, 2},
      {"other tick rate", "cpu 0 0 0 250 0\ncpu0 0 0 0 250 0\n", 250, true, 10000000ull, 1},
      {"no summary line", "cpu0 1 2 3 4 5\n", 100, false, 0, 0},
      {"fewer than five times", "cpu  1 2 3 4\ncpu0 1 2 3 4\n", 100, false, 0, 0},
      {"not a number", "cpu  1 2 3 x 5\n", 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CpuTimes times;
    ASSERT_EQ(c.ok, ParseCpuTimes(c.text, c.ticksPerSecond, times));
    if (!c.ok) continue;
    EXPECT_EQ(c.idleTime, times.idleTime);
    EXPECT_EQ(c.processors, times.processorCount);
  }
}

TEST(CpuTimes, ReadsThisMachinesProcStat) {
  CpuTimes times;
  ASSERT_TRUE(ReadCpuTimes("/proc", times));
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), times.processorCount);
  EXPECT_GT(times.idleTime, 0u);
  EXPECT_FALSE(ReadCpuTimes("/nonexistent", times));
}

}  // namespace
}  // namespace kvx
