// How busy the processors were between two samples, from the system's
// idle time. Process-wide: one benchmark samples it at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kvx {

constexpr const char* kDefaultProcRoot = "/proc";

// Clears the readings and takes the baseline sample from procRoot/stat:
// 1, or -1 when the idle time or the processor count cannot be read.
int CpuMeterStart(const std::string& procRoot = kDefaultProcRoot);
// Usage since the previous sample in whole percent (0 for the first
// sample after a start without baseline), or -1 on failure.
int CpuMeterSample();
// 1; nothing to release.
int CpuMeterStop();

// The readings of a sampler: their sum in whole percent and their number.
struct CpuReadings {
  int32_t sum = 0;
  int32_t count = 0;
};

// Samples the meter on its own thread, every period from its construction
// and once more at Finish, so a phase being timed never waits for it.
class CpuSampler {
 public:
  explicit CpuSampler(std::string procRoot = kDefaultProcRoot,
                      std::chrono::milliseconds period = std::chrono::milliseconds(300));
  // Finish().
  ~CpuSampler();
  CpuSampler(const CpuSampler&) = delete;
  CpuSampler& operator=(const CpuSampler&) = delete;

  // Takes the last reading and stops; a reading that failed is left out
  // rather than counted as a share.
  CpuReadings Finish();

 private:
  void Sample(int usage);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool finishing_ = false;
  CpuReadings readings_;
  std::thread thread_;
};

}  // namespace kvx
