// The access-time measurement: 800 one-sector reads at the positions the
// tests' generator draws over the whole disk, each timed from the end of
// the one before. The benchmark's access phase, the AAM test and the AAM
// sweep measure with it.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/run_feed.h"

namespace kvx {

inline constexpr int kAccessSamples = 800;

struct AccessSample {
  uint64_t lba = 0;
  uint64_t distanceSectors = 0;  // from the sector read before
  double microseconds = 0;
};

// The seek before the read in thousandths of the capacity, as the charts
// place it.
int32_t SeekSpanPermille(const AccessSample& sample, uint64_t capacity);

// The sector a read goes to for generator output r (0 to 32767): r ÷ 32768
// of the way into a disk of capacity sectors.
uint64_t AccessPosition(int r, uint64_t capacity);

// Reads at the 800 positions after an untimed read of sector 0, appending
// each sample to samples and calling onSample after it. Stops at the stop
// token's request (kStopped); a read that fails ends in kFailed, kDiskGone
// or kWriteRefused as ClassifyFailure says, with errno and the LBA in
// error. A sector size the engines do not take fails before any read.
RunEnd MeasureAccessTimes(const DriveRecord& disk, const std::stop_token& stop,
                          std::vector<AccessSample>& samples,
                          const std::function<void()>& onSample, RunError& error);

// The mean access time of the samples in microseconds; 0 for none.
double AverageAccessUs(const std::vector<AccessSample>& samples);

}  // namespace kvx
