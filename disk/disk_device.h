// Timed sector I/O on an open disk.
#pragma once

#include <cstdint>

#include "platform/disk_handle.h"

namespace kvx {

// Moves the file pointer to sector × bytesPerSector; always 1.
int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector);
// One read (write) of count × bytesPerSector bytes at the file pointer:
// 1 when the call succeeded (a short transfer counts), 0 when it failed.
// The file pointer then stands behind the bytes moved.
int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer);
int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer);
int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer);
int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer);

// The stopwatch: one per thread, so timed tests on different threads
// never share readings.
void StopwatchInit();
void StopwatchStart();
// Seconds from the last StopwatchStart to now; does not restart.
double StopwatchElapsed();

// The counter behind every stopwatch: ticks and ticks per second.
struct StopwatchClock {
  int64_t (*counter)();
  int64_t (*frequency)();
};
// Replaces the counter for all threads (tests); nullptr restores the
// monotonic clock.
void SetStopwatchClock(const StopwatchClock* clock);

}  // namespace kvx
