// The three phases of the low-level benchmark (transfer rate, access time,
// burst rate) and the run of all three.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/benchmark_result.h"
#include "jobs/cpu_meter.h"
#include "jobs/run_feed.h"

namespace kvx {

struct BenchmarkRequest {
  DriveRecord disk;  // handle, sectorCount, bytesPerSector and model are used
  int32_t mode = kModeRead;
  int32_t blockSize = kDefaultBlockSectors;  // sectors per block ("Block Size")
  double sampleSeconds = 1;  // the longest a transfer-rate sample lasts ("TR Time")
  std::string procRoot = kDefaultProcRoot;  // where the CPU meter reads
};

// The result so far, offered after every sample and published at the end
// of each phase.
using BenchmarkFeed = RunFeed<BenchmarkResult>;

// Each phase measures into result and says how it ended. No transfer asks
// past the disk's end, rates count the bytes really moved, and a transfer
// that moves nothing fails the phase (BenchmarkRefusal tells beforehand
// whether the disk is large enough): kDiskGone or kWriteRefused when
// ClassifyFailure says why, else kFailed, with the errno and the LBA in
// error. A sector size the engines do not take fails before anything is
// allocated. A stop asked for, even after the last sample, ends it
// kStopped with the samples so far.
RunEnd MeasureTransferRate(const BenchmarkRequest& request, BenchmarkFeed& feed,
                           BenchmarkResult& result, RunError& error);
RunEnd MeasureAccessTime(const BenchmarkRequest& request, BenchmarkFeed& feed,
                         BenchmarkResult& result, RunError& error);
RunEnd MeasureBurstRate(const BenchmarkRequest& request, BenchmarkFeed& feed,
                        BenchmarkResult& result, RunError& error);

// The three phases in order, each after the last one completed; the CPU
// usage is sampled while the transfer rate is measured.
RunOutcome<BenchmarkResult> RunBenchmark(const BenchmarkRequest& request, BenchmarkFeed& feed);

}  // namespace kvx
