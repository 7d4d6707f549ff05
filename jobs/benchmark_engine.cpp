#include "jobs/benchmark_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "jobs/surface_common.h"  // SectorBuffer, SupportedSectorSize

namespace kvx {

namespace {

constexpr int32_t kBurstReads = 3100;
constexpr int32_t kBurstUntimedReads = 100;
constexpr int32_t kBurstBytes = 32768;
// The clock's resolution: a transfer timed shorter took at least this.
constexpr double kShortestSeconds = 1e-9;

// The burst reads 32 KB whatever the sector size; the transfer is counted
// in the device's own sectors so that direct I/O accepts it.
int32_t BurstUnit(uint32_t bytesPerSector) {
  if (bytesPerSector != 0 && bytesPerSector <= kBurstBytes && kBurstBytes % bytesPerSector == 0)
    return static_cast<int32_t>(bytesPerSector);
  return 512;
}

double BytesPerSecond(int64_t bytes, double seconds) {
  return static_cast<double>(bytes) / std::max(seconds, kShortestSeconds);
}

// Bytes moved by a read of count sectors at sector: -1 when the seek or
// the read failed, 0 when nothing was read (the sector lies past the end).
int64_t ReadAt(DiskHandle* disk, uint64_t sector, int32_t count, int32_t sectorSize,
               void* buffer) {
  if (count <= 0) return 0;
  if (!SeekSector(disk, sector, sectorSize)) return -1;
  return ReadSectorsMoved(disk, count, sectorSize, buffer);
}

// How a phase ends after a transfer at sector that moved nothing, and why:
// a call that failed on a disk gone or in use says so, anything else fails.
RunEnd FailedEnd(DiskHandle* disk, int64_t moved, int32_t sectorSize, uint64_t goodSector,
                 const char* what, uint64_t sector, RunError& error) {
  // Telling a lost disk from a bad sector reads another sector: the
  // failed call's errno first.
  error = {moved < 0 && disk ? disk->LastError() : 0,
           std::string(what) + " at LBA " + std::to_string(sector)};
  if (moved >= 0) return RunEnd::kFailed;
  switch (ClassifyFailure(disk, sectorSize, goodSector)) {
    case TransferFailure::kDiskGone: return RunEnd::kDiskGone;
    case TransferFailure::kDiskInUse: return RunEnd::kWriteRefused;
    case TransferFailure::kSectors: break;
  }
  return RunEnd::kFailed;
}

// A buffer that could not be had: a sector size the engines do not take,
// or no memory.
RunEnd NoBuffer(uint32_t bytesPerSector, size_t bytes, RunError& error) {
  if (!SupportedSectorSize(bytesPerSector))
    error = {EINVAL, "sectors of " + std::to_string(bytesPerSector) + " bytes"};
  else
    error = {ENOMEM, "a buffer of " + std::to_string(bytes) + " bytes"};
  return RunEnd::kFailed;
}

void AddRateSample(BenchmarkResult::Transfer& transfer, uint64_t lba, uint64_t sectorCount,
                   double bytesPerSecond) {
  const double percent = static_cast<double>(lba) * 100.0 / static_cast<double>(sectorCount);
  if (transfer.samples.empty() || bytesPerSecond < transfer.minimumBytesPerSecond)
    transfer.minimumBytesPerSecond = bytesPerSecond;
  if (transfer.samples.empty() || bytesPerSecond > transfer.maximumBytesPerSecond)
    transfer.maximumBytesPerSecond = bytesPerSecond;
  transfer.samples.push_back({lba, percent, bytesPerSecond});
}

// The phase ends so; the result as it stands goes out at once.
RunEnd Ended(BenchmarkFeed& feed, const BenchmarkResult& result, RunEnd end) {
  feed.Publish(result);
  return end;
}

void SetCpuUsage(BenchmarkResult& result, CpuReadings readings) {
  result.cpuReadings = readings.count;
  result.cpuPercent = readings.count ? static_cast<double>(readings.sum) / readings.count : 0;
}

}  // namespace

RunEnd MeasureTransferRate(const BenchmarkRequest& request, BenchmarkFeed& feed,
                           BenchmarkResult& result, RunError& error) {
  DiskHandle* disk = request.disk.handle.get();
  const int32_t sectorSize = static_cast<int32_t>(request.disk.bytesPerSector);
  const int32_t blockSize = request.blockSize;
  const uint64_t sectorCount = request.disk.sectorCount;
  result.transfer = {};
  result.cpuReadings = 0;
  result.cpuPercent = 0;
  AlignedBuffer buffer = SectorBuffer(request.disk.bytesPerSector, static_cast<size_t>(blockSize));
  if (!buffer.valid()) {
    return Ended(feed, result,
                 NoBuffer(request.disk.bytesPerSector,
                          static_cast<size_t>(blockSize) * request.disk.bytesPerSector, error));
  }
  result.transfer.samples.reserve(kRateSamples);

  const uint64_t segmentSectors = sectorCount / kRateSamples;
  const uint64_t blocksPerSample = segmentSectors / static_cast<uint64_t>(blockSize);
  const bool writing = request.mode == kModeWrite;
  const char* what = writing ? "write" : "read";

  uint64_t goodSector = ReadSectorsAt(disk, 0, 1, sectorSize, buffer.data()) ? 0 : kNoGoodSector;
  if (writing) std::memset(buffer.data(), 0, buffer.size());
  // The writing handle's last look at the disk, before any sample is timed.
  if (writing && disk && !disk->ReadyToWrite()) {
    buffer.reset();
    error = {EBUSY, "write at LBA 1"};
    return Ended(feed, result, RunEnd::kWriteRefused);
  }
  CpuSampler cpu(request.procRoot);
  StopwatchInit();

  for (int i = 0; i < kRateSamples; ++i) {
    // Sample i starts at i × segment, placed by an untimed transfer of the
    // sector before it; sample 0 goes on from the warm-up read of sector 0.
    uint64_t sector = std::max<uint64_t>(static_cast<uint64_t>(i) * segmentSectors, 1);
    if (i > 0) {
      if (writing)
        WriteSectorsAt(disk, sector - 1, 1, sectorSize, buffer.data());
      else
        ReadSectorsAt(disk, sector - 1, 1, sectorSize, buffer.data());
    }
    const uint64_t first = sector;
    StopwatchStart();
    uint64_t blocks = 0;
    int64_t bytes = 0;
    double elapsed = 0;
    do {
      // A block never runs past the disk's end: the last one is cut to it,
      // and one cut to nothing fails like a transfer that moves nothing.
      const uint64_t left = sectorCount - std::min(sector, sectorCount);
      const int32_t count = static_cast<int32_t>(std::min<uint64_t>(blockSize, left));
      int64_t moved = 0;
      if (count > 0)
        moved = writing ? WriteSectorsMoved(disk, count, sectorSize, buffer.data())
                        : ReadSectorsMoved(disk, count, sectorSize, buffer.data());
      if (moved <= 0) {
        buffer.reset();
        const RunEnd end = FailedEnd(disk, moved, sectorSize, goodSector, what, sector, error);
        return Ended(feed, result, end);
      }
      if (feed.StopRequested()) {
        buffer.reset();
        return Ended(feed, result, RunEnd::kStopped);
      }
      elapsed = StopwatchElapsed();
      bytes += moved;
      goodSector = sector;
      sector += static_cast<uint64_t>(count);
      ++blocks;
    } while (blocks < blocksPerSample && elapsed < request.sampleSeconds);

    // The rate counts the bytes moved, in the disk's own sector size.
    AddRateSample(result.transfer, first, sectorCount, BytesPerSecond(bytes, elapsed));
    feed.Offer(result);
  }

  buffer.reset();
  if (feed.StopRequested()) return Ended(feed, result, RunEnd::kStopped);
  double sum = 0;
  for (const RateSample& s : result.transfer.samples) sum += s.bytesPerSecond;
  result.transfer.averageBytesPerSecond = sum / kRateSamples;
  result.transfer.completed = true;
  // A phase shorter than one sampling period still has the reading taken
  // at its end.
  SetCpuUsage(result, cpu.Finish());
  return Ended(feed, result, RunEnd::kCompleted);
}

RunEnd MeasureAccessTime(const BenchmarkRequest& request, BenchmarkFeed& feed,
                         BenchmarkResult& result, RunError& error) {
  result.access = {};
  const RunEnd end = MeasureAccessTimes(request.disk, feed.token(), result.access.samples,
                                        [&] { feed.Offer(result); }, error);
  if (end != RunEnd::kCompleted) return Ended(feed, result, end);
  if (feed.StopRequested()) return Ended(feed, result, RunEnd::kStopped);
  result.access.averageMicroseconds = AverageAccessUs(result.access.samples);
  result.access.completed = true;
  return Ended(feed, result, RunEnd::kCompleted);
}

RunEnd MeasureBurstRate(const BenchmarkRequest& request, BenchmarkFeed& feed,
                        BenchmarkResult& result, RunError& error) {
  DiskHandle* disk = request.disk.handle.get();
  const int32_t unit = BurstUnit(request.disk.bytesPerSector);
  // A disk smaller than 32 KB is read whole, never past its end.
  const uint64_t diskBytes =
      std::min<uint64_t>(request.disk.sectorCount, kBurstBytes) * request.disk.bytesPerSector;
  const int32_t count = static_cast<int32_t>(std::min<uint64_t>(diskBytes, kBurstBytes) / unit);
  result.burstCompleted = false;
  result.burstBytesPerSecond = 0;

  StopwatchInit();
  // A sector size the other phases refuse is refused here too.
  AlignedBuffer buffer = SupportedSectorSize(request.disk.bytesPerSector)
                             ? AlignedBuffer(kBurstBytes)
                             : AlignedBuffer();
  if (!buffer.valid())
    return Ended(feed, result, NoBuffer(request.disk.bytesPerSector, kBurstBytes, error));

  int64_t timedBytes = 0;
  for (int i = 0; i < kBurstReads; ++i) {
    if (i == kBurstUntimedReads) StopwatchStart();
    const int64_t moved = ReadAt(disk, 0, count, unit, buffer.data());
    if (moved <= 0) {
      // Every read is of sector 0, so no other sector can tell a lost disk
      // from a bad sector there.
      return Ended(feed, result, FailedEnd(disk, moved, unit, kNoGoodSector, "read", 0, error));
    }
    if (feed.StopRequested()) return Ended(feed, result, RunEnd::kStopped);
    if (i >= kBurstUntimedReads) timedBytes += moved;
  }
  result.burstBytesPerSecond = BytesPerSecond(timedBytes, StopwatchElapsed());
  result.burstCompleted = true;
  return Ended(feed, result, RunEnd::kCompleted);
}

RunOutcome<BenchmarkResult> RunBenchmark(const BenchmarkRequest& request, BenchmarkFeed& feed) {
  RunOutcome<BenchmarkResult> outcome;
  BenchmarkResult& result = outcome.result;
  result.model = request.disk.model;
  result.sectorCount = request.disk.sectorCount;
  result.bytesPerSector = request.disk.bytesPerSector;
  result.link = request.disk.link;
  result.mode = request.mode;
  result.blockSectors = request.blockSize;
  result.sampleSeconds = request.sampleSeconds;
  outcome.end = MeasureTransferRate(request, feed, result, outcome.error);
  if (outcome.end == RunEnd::kCompleted)
    outcome.end = MeasureAccessTime(request, feed, result, outcome.error);
  if (outcome.end == RunEnd::kCompleted)
    outcome.end = MeasureBurstRate(request, feed, result, outcome.error);
  return outcome;
}

}  // namespace kvx
