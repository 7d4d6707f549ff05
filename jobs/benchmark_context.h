// The run record of the access-time phase as the AAM page runs it, shared
// by that page and its worker (the Benchmark page has a typed run).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "disk/drive_record.h"
#include "jobs/benchmark_result.h"
#include "jobs/job_state.h"
#include "jobs/progress_sink.h"

namespace kvx {

// The phase code sent to the progress sink.
constexpr int kAccessTimePhase = 2;

// The page fills the disk before a run; the worker fills the samples and
// reads `state` at every poll. The page reads the samples only while the
// worker waits in `progress`.
struct BenchmarkContext {
  ProgressSink progress;  // receives (phase code, detail)
  std::atomic<int> state{kStateIdle};
  DriveRecord disk;  // handle, sectorCount, bytesPerSector are used
  int32_t accessCount = 0;
  std::array<double, kAccessSamples> accessMs{};
  std::array<int32_t, kAccessSamples> seekSpan{};  // thousandths of the capacity
};

}  // namespace kvx
