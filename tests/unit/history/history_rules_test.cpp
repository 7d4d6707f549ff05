// The regression rules over stored histories, as tables of cases.
#include "jobs/history_rules.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using namespace std::chrono_literals;

const HistoryClock::time_point kT0 = HistoryClock::time_point(std::chrono::seconds(1798200000));

StoredRun MakeRun(const char* test, int hour, std::map<std::string, double> summary,
              std::string settings = "mode=read block_bytes=65536") {
  StoredRun run;
  run.test = test;
  run.ended = kT0 + hour * 1h;
  run.settings = std::move(settings);
  run.summary = std::move(summary);
  return run;
}
StoredRun Bench(int hour, double average, std::string settings = "mode=read block_bytes=65536") {
  return MakeRun("bench", hour, {{"average_bytes_per_s", average}}, std::move(settings));
}
StoredRun Scan(int hour, double damaged, double done = 100) {
  return MakeRun("scan", hour, {{"blocks_damaged", damaged}, {"blocks_done", done}, {"blocks_total", 100}},
             "quick=0 fast=0 blocks=100");
}

TEST(HistoryRulesTest, ReadingsFlagCountsThatGrewAndWearThatJumped) {
  struct Case {
    const char* what;
    std::map<int, int64_t> before, after;
    std::vector<RegressionKind> flagged;
  };
  const Case cases[] = {
      {"nothing changed", {{5, 3}, {197, 0}, {198, 0}}, {{5, 3}, {197, 0}, {198, 0}}, {}},
      {"reallocated 3 -> 5", {{5, 3}}, {{5, 5}}, {RegressionKind::kReallocatedGrew}},
      {"pending and uncorrectable",
       {{197, 0}, {198, 1}},
       {{197, 8}, {198, 2}},
       {RegressionKind::kPendingGrew, RegressionKind::kUncorrectableGrew}},
      {"a count that fell (sectors remapped) is no regression", {{197, 8}}, {{197, 0}}, {}},
      {"other attributes may grow", {{9, 100}, {241, 5}}, {{9, 101}, {241, 900}}, {}},
      {"an attribute seen for the first time", {}, {{5, 7}}, {}},
      {"NVMe media errors", {{kNvmeMediaErrors, 0}}, {{kNvmeMediaErrors, 1}}, {RegressionKind::kUncorrectableGrew}},
      {"NVMe wear one point up: the slow climb", {{kNvmePercentageUsed, 4}}, {{kNvmePercentageUsed, 5}}, {}},
      {"NVMe wear two points up: a jump", {{kNvmePercentageUsed, 4}}, {{kNvmePercentageUsed, 6}},
       {RegressionKind::kPercentageUsedJump}},
  };
  for (const Case& c : cases) {
    const HealthReading before{kT0, 30, c.before}, after{kT0 + 1h, 31, c.after};
    const std::vector<Regression> found = ReadingRegressions(before, after);
    std::vector<RegressionKind> kinds;
    for (const Regression& r : found) {
      kinds.push_back(r.kind);
      EXPECT_EQ(r.since, kT0) << c.what;
      EXPECT_EQ(r.at, kT0 + 1h) << c.what;
    }
    EXPECT_EQ(kinds, c.flagged) << c.what;
  }
  const auto r = ReadingRegressions({kT0, {}, {{5, 3}}}, {kT0 + 1h, {}, {{5, 5}}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].previous, 3);
  EXPECT_EQ(r[0].current, 5);
}

TEST(HistoryRulesTest, RunsFlagASlowBenchmarkAndAScanWithMoreDamage) {
  struct Case {
    const char* what;
    std::vector<StoredRun> earlier;
    StoredRun run;
    std::optional<double> previous;  // the figure compared with, when flagged
  };
  const Case cases[] = {
      {"a first run has nothing to compare", {}, Bench(1, 50e6), std::nullopt},
      {"at 80 % of the median: not flagged", {Bench(0, 100e6), Bench(1, 90e6), Bench(2, 200e6)},
       Bench(3, 80e6), std::nullopt},
      {"below 80 % of the median 100 MB/s", {Bench(0, 100e6), Bench(1, 90e6), Bench(2, 200e6)},
       Bench(3, 79e6), 100e6},
      {"an even count takes the middle two", {Bench(0, 100e6), Bench(1, 120e6)}, Bench(2, 87e6), 110e6},
      {"runs with other settings do not count", {Bench(0, 100e6, "mode=read block_bytes=4096")},
       Bench(1, 10e6), std::nullopt},
      {"a write run is not compared with read runs", {Bench(0, 100e6)},
       Bench(1, 10e6, "mode=write block_bytes=65536"), std::nullopt},
      {"a later run does not count", {Bench(5, 100e6)}, Bench(1, 10e6), std::nullopt},
      {"a run without an average (stopped)", {Bench(0, 100e6)}, MakeRun("bench", 1, {}), std::nullopt},
      {"more damaged blocks than the last scan", {Scan(0, 5), Scan(1, 1)}, Scan(2, 2), 1},
      {"as many as the last scan", {Scan(0, 0), Scan(1, 2)}, Scan(2, 2), std::nullopt},
      {"a scan stopped early is not compared", {Scan(0, 0)}, Scan(1, 3, 50), std::nullopt},
      {"the last whole scan counts, not a stopped one", {Scan(0, 1), Scan(1, 0, 40)}, Scan(2, 2), 1},
  };
  for (const Case& c : cases) {
    const std::optional<Regression> found = RunRegression(c.earlier, c.run);
    ASSERT_EQ(found.has_value(), c.previous.has_value()) << c.what;
    if (!found) continue;
    EXPECT_DOUBLE_EQ(found->previous, *c.previous) << c.what;
    EXPECT_EQ(found->at, c.run.ended) << c.what;
  }
}

TEST(HistoryRulesTest, AHistoryFlagsEachStepOnceInTheOrderItCame) {
  const std::vector<HealthReading> readings = {
      {kT0, 30, {{5, 0}}}, {kT0 + 2h, 31, {{5, 3}}}, {kT0 + 4h, 32, {{5, 3}}}, {kT0 + 6h, 33, {{5, 5}}}};
  const std::vector<StoredRun> runs = {Bench(1, 100e6), Bench(3, 100e6), Bench(5, 50e6), Scan(7, 0), Scan(8, 2)};
  const std::vector<Regression> found = HistoryRegressions(readings, runs);
  std::vector<std::pair<RegressionKind, int>> seen;
  for (const Regression& r : found) seen.emplace_back(r.kind, static_cast<int>((r.at - kT0) / 1h));
  const std::vector<std::pair<RegressionKind, int>> expected = {
      {RegressionKind::kReallocatedGrew, 2},
      {RegressionKind::kSlowerBenchmark, 5},
      {RegressionKind::kReallocatedGrew, 6},
      {RegressionKind::kMoreDamagedBlocks, 8},
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace kvx
