#include "jobs/history_rules.h"

#include <algorithm>

namespace kvx {

namespace {

std::optional<int64_t> ValueOf(const HealthReading& reading, int key) {
  const auto it = reading.values.find(key);
  if (it == reading.values.end()) return std::nullopt;
  return it->second;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::vector<Regression> ReadingRegressions(const HealthReading& previous, const HealthReading& current) {
  struct Rule {
    int key;
    RegressionKind kind;
    int64_t step;  // the growth that counts
  };
  constexpr Rule kRules[] = {
      {kAttrReallocated, RegressionKind::kReallocatedGrew, 1},
      {kAttrPending, RegressionKind::kPendingGrew, 1},
      {kAttrUncorrectable, RegressionKind::kUncorrectableGrew, 1},
      {kNvmeMediaErrors, RegressionKind::kUncorrectableGrew, 1},
      {kNvmePercentageUsed, RegressionKind::kPercentageUsedJump, kWearJumpPoints},
  };
  std::vector<Regression> found;
  for (const Rule& rule : kRules) {
    const auto before = ValueOf(previous, rule.key), now = ValueOf(current, rule.key);
    if (before && now && *now - *before >= rule.step) {
      found.push_back({rule.kind, static_cast<double>(*before), static_cast<double>(*now),
                       previous.at, current.at});
    }
  }
  return found;
}

std::optional<Regression> RunRegression(std::span<const StoredRun> earlier, const StoredRun& run) {
  const auto figure = [](const StoredRun& r, const char* name) -> std::optional<double> {
    const auto it = r.summary.find(name);
    if (it == r.summary.end()) return std::nullopt;
    return it->second;
  };
  std::vector<const StoredRun*> alike;
  for (const StoredRun& r : earlier)
    if (r.test == run.test && r.settings == run.settings && r.ended <= run.ended) alike.push_back(&r);
  if (alike.empty()) return std::nullopt;
  std::sort(alike.begin(), alike.end(), [](auto* a, auto* b) { return a->ended < b->ended; });
  if (run.test == "bench") {
    const auto average = figure(run, "average_bytes_per_s");
    std::vector<double> averages;
    for (const StoredRun* r : alike)
      if (const auto a = figure(*r, "average_bytes_per_s")) averages.push_back(*a);
    if (!average || averages.empty()) return std::nullopt;
    const double median = Median(averages);
    if (*average >= kSlowerShare * median) return std::nullopt;
    return Regression{RegressionKind::kSlowerBenchmark, median, *average, alike.front()->ended,
                      run.ended};
  }
  if (run.test == "scan") {
    const auto damaged = figure(run, "blocks_damaged");
    // A scan stopped before its end has seen less of the disk, not more of it.
    if (!damaged || figure(run, "blocks_done") != figure(run, "blocks_total")) return std::nullopt;
    for (auto it = alike.rbegin(); it != alike.rend(); ++it) {
      const StoredRun& last = **it;
      const auto before = figure(last, "blocks_damaged");
      if (!before || figure(last, "blocks_done") != figure(last, "blocks_total")) continue;
      if (*damaged <= *before) return std::nullopt;
      return Regression{RegressionKind::kMoreDamagedBlocks, *before, *damaged, last.ended, run.ended};
    }
  }
  return std::nullopt;
}

std::vector<Regression> HistoryRegressions(const std::vector<HealthReading>& readings,
                                           const std::vector<StoredRun>& runs) {
  std::vector<Regression> found;
  for (size_t k = 1; k < readings.size(); ++k) {
    const std::vector<Regression> grew = ReadingRegressions(readings[k - 1], readings[k]);
    found.insert(found.end(), grew.begin(), grew.end());
  }
  for (size_t k = 1; k < runs.size(); ++k) {
    if (const auto r = RunRegression(std::span(runs).first(k), runs[k])) found.push_back(*r);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Regression& a, const Regression& b) { return a.at < b.at; });
  return found;
}

}  // namespace kvx
