// When a drive looks worse than before: counts of bad sectors that grew,
// an NVMe drive's wear that jumped, a benchmark well below the drive's
// usual, a scan that found more damaged blocks than the last one.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "jobs/history_record.h"

namespace kvx {

// A benchmark average below this share of the median of the drive's
// earlier runs with the same settings is a regression.
inline constexpr double kSlowerShare = 0.80;
// Percentage points of NVMe wear between two readings that are a jump, not
// the slow climb of a drive in use.
inline constexpr int64_t kWearJumpPoints = 2;

// What grew between two readings of a drive.
std::vector<Regression> ReadingRegressions(const HealthReading& previous, const HealthReading& current);

// A run against the earlier runs of its drive (any order): a benchmark
// slower than kSlowerShare of their median, a scan with more damaged blocks
// than the last one; both only among runs with the same settings.
std::optional<Regression> RunRegression(std::span<const StoredRun> earlier, const StoredRun& run);

// Every regression along a history: each reading against the one before,
// each run against the runs before it; oldest first.
std::vector<Regression> HistoryRegressions(const std::vector<HealthReading>& readings,
                                           const std::vector<StoredRun>& runs);

}  // namespace kvx
