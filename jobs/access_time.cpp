#include "jobs/access_time.h"

#include <cerrno>
#include <string>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "jobs/lcg_generator.h"
#include "jobs/surface_common.h"

namespace kvx {

namespace {

// The generator's outputs, 0 to 32767, each a share of the disk.
constexpr uint64_t kAccessDraws = 32768;
constexpr double kUsPerSecond = 1e6;

RunEnd EndOf(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kDiskGone: return RunEnd::kDiskGone;
    case TransferFailure::kDiskInUse: return RunEnd::kWriteRefused;
    case TransferFailure::kSectors: break;
  }
  return RunEnd::kFailed;
}

}  // namespace

int32_t SeekSpanPermille(const AccessSample& sample, uint64_t capacity) {
  if (capacity == 0) return 0;
  return static_cast<int32_t>(static_cast<double>(sample.distanceSectors) /
                              static_cast<double>(capacity) * 1000.0);
}

uint64_t AccessPosition(int r, uint64_t capacity) {
  const uint64_t draw = static_cast<uint64_t>(r);
  // r × capacity ÷ 32768, split so that the product stays within 64 bits.
  return draw * (capacity / kAccessDraws) + draw * (capacity % kAccessDraws) / kAccessDraws;
}

RunEnd MeasureAccessTimes(const DriveRecord& disk, const std::stop_token& stop,
                          std::vector<AccessSample>& samples,
                          const std::function<void()>& onSample, RunError& error) {
  DiskHandle* handle = disk.handle.get();
  const int32_t sectorSize = static_cast<int32_t>(disk.bytesPerSector);
  const uint64_t capacity = disk.sectorCount;
  StopwatchInit();
  AlignedBuffer sector = SectorBuffer(disk.bytesPerSector, 1);
  if (!sector.valid()) {
    error = {EINVAL, "sectors of " + std::to_string(disk.bytesPerSector) + " bytes"};
    return RunEnd::kFailed;
  }
  samples.reserve(samples.size() + kAccessSamples);
  LcgGenerator generator;
  std::vector<uint64_t> positions(kAccessSamples);
  for (uint64_t& position : positions) position = AccessPosition(generator.Next(), capacity);

  uint64_t goodSector = ReadSectorsAt(handle, 0, 1, sectorSize, sector.data()) ? 0 : kNoGoodSector;
  StopwatchStart();
  uint64_t previous = 0;
  for (const uint64_t position : positions) {
    const uint64_t span = position > previous ? position - previous : previous - position;
    previous = position;
    // An empty disk has no sector to go to: that read moves nothing.
    int64_t moved = 0;
    if (position < capacity)
      moved = SeekSector(handle, position, sectorSize)
                  ? ReadSectorsMoved(handle, 1, sectorSize, sector.data())
                  : -1;
    if (moved <= 0) {
      const int errnum = moved < 0 && handle ? handle->LastError() : EIO;
      // Only another sector that read fine tells a lost disk from a bad sector.
      const uint64_t other = goodSector == position ? kNoGoodSector : goodSector;
      error = {errnum, "read at LBA " + std::to_string(position)};
      return moved < 0 ? EndOf(ClassifyFailure(handle, sectorSize, other)) : RunEnd::kFailed;
    }
    goodSector = position;
    if (stop.stop_requested()) return RunEnd::kStopped;
    samples.push_back({position, span, StopwatchElapsed() * kUsPerSecond});
    if (onSample) onSample();
    StopwatchStart();
  }
  return RunEnd::kCompleted;
}

double AverageAccessUs(const std::vector<AccessSample>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const AccessSample& sample : samples) sum += sample.microseconds;
  return sum / static_cast<double>(samples.size());
}

}  // namespace kvx
