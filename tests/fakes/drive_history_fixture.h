// A month of one drive's history for the History tab's tests: a reading
// every 12 hours from 2026-12-01 00:00 UTC with a temperature that climbs
// from 30 to 44 ℃ and reallocated sectors stepping 0 -> 3 -> 5, five read
// benchmark curves of which the last sags in the middle, three scans with
// 0, 0 and 2 damaged blocks, a health run, and the two regressions.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "jobs/history_record.h"
#include "jobs/history_view.h"

namespace kvx::test {

inline constexpr int kFixtureReadings = 60;
// 2026-12-01 00:00:00 UTC.
inline constexpr int64_t kFixtureStart = 1796083200;

inline HistoryClock::time_point FixtureTime(double days) {
  return HistoryClock::time_point(std::chrono::seconds(kFixtureStart + std::lround(days * 86400)));
}

// The rate of earlier curve k (0 to 3) at position p percent: lower inward,
// each curve a little slower than the one before.
inline double EarlierCurveRate(int k, double p) { return (100 - 4 * k) * (1 - 0.4 * p / 100) * 1e6; }
// The newest curve: the first one's with a sag down to 40 MB/s at 50 %.
inline double NewestCurveRate(double p) {
  return EarlierCurveRate(0, p) - 40e6 * std::sin(std::numbers::pi * p / 100);
}

inline DriveHistory MonthOfHistory() {
  DriveHistory h;
  h.drive = {"serial:QEMU HARDDISK/QM00001", DriveKeyKind::kModelSerial, "QEMU HARDDISK", "QM00001", "/dev/sda"};
  for (int i = 0; i < kFixtureReadings; ++i) {
    HealthReading r;
    r.at = FixtureTime(i / 2.0);
    r.temperatureCelsius = 30 + i * 14 / (kFixtureReadings - 1);
    r.values[kAttrReallocated] = i < 20 ? 0 : i < 40 ? 3 : 5;
    r.values[9] = 1000 + 12 * i;
    r.values[kAttrPending] = 0;
    h.readings.push_back(r);
  }
  int64_t id = 0;
  const auto run = [&](const char* test, double day, std::map<std::string, double> summary) {
    h.runs.push_back({++id, test, FixtureTime(day - 0.01), FixtureTime(day), "korvexpro", "0.1", "", summary});
  };
  for (int k = 0; k < 5; ++k) {
    const double day = 2 + 6 * k;
    RateCurve curve;
    double sum = 0;
    for (int p = 0; p <= 100; p += 5) {
      const double rate = k < 4 ? EarlierCurveRate(k, p) : NewestCurveRate(p);
      curve.points.emplace_back(p, rate);
      sum += rate;
    }
    run("bench", day, {{kSummaryAverageRate, sum / 21}});
    curve.runId = id;
    curve.ended = FixtureTime(day);
    h.benchCurves.push_back(curve);
  }
  run("scan", 5, {{kSummaryDamagedBlocks, 0}});
  run("scan", 15, {{kSummaryDamagedBlocks, 0}});
  run("scan", 25, {{kSummaryDamagedBlocks, 2}});
  run("health", 29, {{kSummaryVerdict, 1}, {kSummaryTemperature, 44}});
  std::sort(h.runs.begin(), h.runs.end(), [](const StoredRun& a, const StoredRun& b) { return a.ended < b.ended; });
  h.regressions = {{RegressionKind::kReallocatedGrew, 3, 5, FixtureTime(10), FixtureTime(20)},
                   {RegressionKind::kMoreDamagedBlocks, 0, 2, FixtureTime(15), FixtureTime(25)}};
  return h;
}

}  // namespace kvx::test
