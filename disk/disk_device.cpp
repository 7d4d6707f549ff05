#include "disk/disk_device.h"

#include <atomic>
#include <ctime>

namespace kvx {

int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector) {
  const int64_t offset = static_cast<int64_t>(sector) * static_cast<int64_t>(bytesPerSector);
  if (handle) handle->Seek(offset);
  return 1;
}

int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer) {
  const uint32_t length = static_cast<uint32_t>(count) * static_cast<uint32_t>(bytesPerSector);
  return handle && handle->Read(buffer, length) >= 0 ? 1 : 0;
}

int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer) {
  SeekSector(handle, sector, bytesPerSector);
  return ReadSectors(handle, count, bytesPerSector, buffer);
}

int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer) {
  const uint32_t length = static_cast<uint32_t>(count) * static_cast<uint32_t>(bytesPerSector);
  return handle && handle->Write(buffer, length) >= 0 ? 1 : 0;
}

int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer) {
  SeekSector(handle, sector, bytesPerSector);
  return WriteSectors(handle, count, bytesPerSector, buffer);
}

namespace {

int64_t MonotonicCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicFrequency() { return 1000000000; }

const StopwatchClock kMonotonicClock{MonotonicCounter, MonotonicFrequency};
std::atomic<const StopwatchClock*> gClock{&kMonotonicClock};

struct Stopwatch {
  int64_t frequency = 1;
  int64_t start = 0;
  int64_t last = 0;
};
thread_local Stopwatch tStopwatch;

}  // namespace

void SetStopwatchClock(const StopwatchClock* clock) {
  gClock.store(clock ? clock : &kMonotonicClock);
}

void StopwatchInit() { tStopwatch.frequency = gClock.load()->frequency(); }

void StopwatchStart() { tStopwatch.start = gClock.load()->counter(); }

double StopwatchElapsed() {
  tStopwatch.last = gClock.load()->counter();
  return static_cast<double>(tStopwatch.last - tStopwatch.start) /
         static_cast<double>(tStopwatch.frequency);
}

}  // namespace kvx
