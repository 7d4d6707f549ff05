#include "jobs/profile_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

constexpr ProfileShape kRandom4K = {"RND4K Q32T1", ProfilePattern::kRandom, 4096, 32, 1};

// The figures of completions with known latencies: nearest-rank
// percentiles (the value at rank ceil(p × n)), IOPS and rate over the time.
TEST(ProfileStats, PercentilesAndRatesOfCompletions) {
  std::vector<uint64_t> thousand;
  for (uint64_t k = 1000; k >= 1; --k) thousand.push_back(k * 1000);  // 1..1000 µs, reversed
  std::vector<uint64_t> tenThousand;
  for (uint64_t k = 1; k <= 10000; ++k) tenThousand.push_back(k * 100);  // 0.1..1000 µs
  const struct {
    const char* what;
    std::vector<uint64_t> latenciesNs;
    double seconds;
    LatencyFigures expected;  // µs
    double iops;
  } cases[] = {
      {"none", {}, 1.0, {0, 0, 0, 0}, 0},
      {"one", {2500}, 0.5, {2.5, 2.5, 2.5, 2.5}, 2},
      {"two: the median is the lower", {1000, 3000}, 1.0, {1, 3, 3, 3}, 2},
      {"a thousand, out of order", thousand, 2.0, {500, 990, 999, 1000}, 500},
      {"ten thousand", tenThousand, 4.0, {500, 990, 999, 1000}, 2500},
      {"one slow among a hundred", [] {
         std::vector<uint64_t> v(99, 50000);
         v.push_back(9000000);
         return v;
       }(), 1.0, {50, 50, 9000, 9000}, 100},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    const size_t n = c.latenciesNs.size();
    const ProfileFigures f = ProfileFiguresOf(kRandom4K, true, c.seconds, c.latenciesNs);
    EXPECT_EQ(n, f.transfers);
    EXPECT_EQ(n * 4096, f.bytes);
    EXPECT_DOUBLE_EQ(c.iops, f.iops);
    EXPECT_DOUBLE_EQ(c.iops * 4096, f.bytesPerSecond);
    EXPECT_DOUBLE_EQ(c.expected.p50, f.latencyUs.p50);
    EXPECT_DOUBLE_EQ(c.expected.p99, f.latencyUs.p99);
    EXPECT_DOUBLE_EQ(c.expected.p999, f.latencyUs.p999);
    EXPECT_DOUBLE_EQ(c.expected.max, f.latencyUs.max);
    EXPECT_TRUE(f.write);
    EXPECT_STREQ("RND4K Q32T1", f.shape.name);
  }
}

TEST(ProfileStats, NoTimeGivesNoRate) {
  std::vector<uint64_t> one{1000};
  const ProfileFigures f = ProfileFiguresOf(kRandom4K, false, 0, one);
  EXPECT_EQ(0, f.iops);
  EXPECT_EQ(0, f.bytesPerSecond);
  EXPECT_EQ(1u, f.transfers);
}

}  // namespace
}  // namespace kvx
