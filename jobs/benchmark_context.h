// The run record of the low-level benchmark, shared by a page and its
// workers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "disk/drive_record.h"
#include "jobs/job_state.h"
#include "jobs/progress_sink.h"

namespace kvx {

constexpr int kRateSamples = 200;
constexpr int kAccessSamples = 800;

// Phase codes sent to the progress sink.
constexpr int kTransferRatePhase = 1;
constexpr int kAccessTimePhase = 2;
constexpr int kBurstRatePhase = 4;

// Transfer modes.
constexpr int kModeRead = 1;
constexpr int kModeWrite = 2;

// The page owns the record and fills the settings and the disk before a
// run; the worker fills the results and reads `state` at every poll. The
// page reads the results only while the worker waits in `progress`.
struct BenchmarkContext {
  uint32_t readColor = 0;  // COLORREF 0x00BBGGRR, for the chart
  uint32_t writeColor = 0;
  ProgressSink progress;  // receives (phase code, detail)
  std::atomic<int> state{kStateIdle};
  DriveRecord disk;  // handle, sectorCount, bytesPerSector are used
  int32_t mode = 0;  // kModeRead or kModeWrite
  int32_t rateCount = 0;
  std::array<int32_t, kRateSamples> rates{};  // KB/s
  int32_t maxRate = 0;                        // kept by the page
  int32_t minRate = 0;
  double testTime = 0;    // seconds per transfer-rate sample ("TR Time" × 0.001)
  int32_t blockSize = 0;  // sectors per block ("Block Size")
  int32_t accessCount = 0;
  std::array<double, kAccessSamples> accessMs{};
  std::array<int32_t, kAccessSamples> seekSpan{};  // thousandths of the capacity
  int32_t burstRate = 0;                           // KB/s
};

}  // namespace kvx
