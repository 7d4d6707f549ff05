#include "jobs/cpu_meter.h"

#include <algorithm>
#include <cstdint>

#include "disk/stopwatch.h"
#include "platform/cpu_times.h"

namespace kvx {

namespace {

struct CpuMeterState {
  std::string procRoot = kDefaultProcRoot;
  int processorCount = 0;
  uint64_t previousIdleTime = 0;  // 100-ns units; 0 = no previous sample
  double previousSystemTime = 0;  // seconds since the start
};
CpuMeterState gMeter;

}  // namespace

int CpuMeterStart(const std::string& procRoot) {
  gMeter = CpuMeterState{};
  gMeter.procRoot = procRoot;
  CpuTimes times;
  if (!ReadCpuTimes(procRoot, times) || times.processorCount == 0) return -1;
  gMeter.processorCount = times.processorCount;
  // The interface thread runs no timed test, so its stopwatch is the
  // meter's clock (and a test's fake clock drives it).
  StopwatchInit();
  StopwatchStart();
  CpuMeterSample();
  return 1;
}

int CpuMeterSample() {
  const double systemTime = StopwatchElapsed();
  CpuTimes times;
  if (gMeter.processorCount == 0 || !ReadCpuTimes(gMeter.procRoot, times)) return -1;

  int usage = 0;
  if (gMeter.previousIdleTime != 0) {
    const double interval = systemTime - gMeter.previousSystemTime;
    if (interval <= 0) return -1;
    const double idleSeconds =
        static_cast<double>(static_cast<int64_t>(times.idleTime - gMeter.previousIdleTime)) * 1e-7;
    usage = static_cast<int>(100.0 - idleSeconds / interval * 100.0 / gMeter.processorCount + 0.5);
    // Idle time comes in whole clock ticks, so over a short interval it can
    // exceed the time that passed; a share stays within 0 to 100.
    usage = std::clamp(usage, 0, 100);
  }
  gMeter.previousIdleTime = times.idleTime;
  gMeter.previousSystemTime = systemTime;
  return usage;
}

int CpuMeterStop() { return 1; }

}  // namespace kvx

namespace kvx {

CpuSampler::CpuSampler(std::string procRoot, std::chrono::milliseconds period) {
  // The meter's clock is the stopwatch of the thread that samples it.
  thread_ = std::thread([this, procRoot = std::move(procRoot), period] {
    CpuMeterStart(procRoot);
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period, [this] { return finishing_; })) {
      lock.unlock();
      const int usage = CpuMeterSample();
      lock.lock();
      Sample(usage);
    }
    lock.unlock();
    const int last = CpuMeterSample();
    lock.lock();
    Sample(last);
    CpuMeterStop();
  });
}

CpuSampler::~CpuSampler() { Finish(); }

CpuReadings CpuSampler::Finish() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  return readings_;
}

void CpuSampler::Sample(int usage) {
  if (usage < 0) return;
  readings_.sum += usage;
  ++readings_.count;
}

}  // namespace kvx
