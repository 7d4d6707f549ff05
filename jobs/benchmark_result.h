// What a run of the low-level benchmark measured: every transfer-rate and
// access sample, the burst rate and the CPU usage, with the figures the
// page and the reports show, in base units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/access_time.h"  // AccessSample, kAccessSamples
#include "platform/bus_link.h"

namespace kvx {

constexpr int kRateSamples = 200;

// Transfer modes.
constexpr int kModeRead = 1;
constexpr int kModeWrite = 2;

struct RateSample {
  uint64_t lba = 0;           // the sample's first timed sector
  double percent = 0;         // lba's place on the disk, 0 to 100
  double bytesPerSecond = 0;  // the bytes it moved over its time
};

struct BenchmarkResult {
  std::string model;
  uint64_t sectorCount = 0;
  uint32_t bytesPerSector = 0;
  int32_t mode = kModeRead;
  int32_t blockSectors = 0;  // sectors per transfer-rate block
  double sampleSeconds = 0;  // the longest a transfer-rate sample lasts

  // A phase's figures hold once it has completed; the minimum and the
  // maximum follow the samples as they come.
  struct Transfer {
    std::vector<RateSample> samples;
    bool completed = false;
    double minimumBytesPerSecond = 0;
    double maximumBytesPerSecond = 0;
    double averageBytesPerSecond = 0;
  } transfer;
  struct Access {
    std::vector<AccessSample> samples;
    bool completed = false;
    double averageMicroseconds = 0;
  } access;
  bool burstCompleted = false;
  double burstBytesPerSecond = 0;
  // Over the transfer-rate phase: the mean of the whole-percent readings
  // taken every 300 ms and at its end; no reading leaves it unknown.
  int32_t cpuReadings = 0;
  double cpuPercent = 0;
  // The disk's bus: a rate above its ceiling came from a cache.
  BusLink link;
};

}  // namespace kvx
