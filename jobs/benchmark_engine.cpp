#include "jobs/benchmark_engine.h"

#include <algorithm>
#include <cstring>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "jobs/lcg_generator.h"
#include "jobs/surface_common.h"  // RateKBps, SectorBuffer, FinalStateOf

namespace kvx {

namespace {

constexpr int32_t kBurstReads = 3100;
constexpr int32_t kBurstUntimedReads = 100;
constexpr int32_t kBurstBytes = 32768;
// The generator's outputs, 0 to 32767, each a share of the disk.
constexpr uint64_t kAccessDraws = 32768;

void Send(BenchmarkContext* context, int code, int detail) {
  if (context->progress) context->progress(code, detail);
}

bool StopRequested(const BenchmarkContext* context) {
  return context->state.load() == kStateStopRequested;
}

// Ends a phase in finalState and reports it; a stop request that arrived
// after the last poll is kept, so the page still sees its stop answered.
bool EndPhase(BenchmarkContext* context, int code, int finalState) {
  int expected = kStateRunning;
  const bool ended = context->state.compare_exchange_strong(expected, finalState);
  Send(context, code, 0);
  return ended;
}

// The burst reads 32 KB whatever the sector size; the transfer is counted
// in the device's own sectors so that direct I/O accepts it.
int32_t BurstUnit(uint32_t bytesPerSector) {
  if (bytesPerSector != 0 && bytesPerSector <= kBurstBytes && kBurstBytes % bytesPerSector == 0)
    return static_cast<int32_t>(bytesPerSector);
  return 512;
}

// The sector an access sample reads for generator output r: r ÷ 32768 of
// the way into the disk, so 800 draws visit 800 places on any size.
uint64_t AccessPosition(int r, uint64_t capacity) {
  const uint64_t draw = static_cast<uint64_t>(r);
  // r × capacity ÷ 32768, split so that the product stays within 64 bits.
  return draw * (capacity / kAccessDraws) + draw * (capacity % kAccessDraws) / kAccessDraws;
}

// Bytes moved by a read of count sectors at sector: -1 when the seek or
// the read failed, 0 when nothing was read (the sector lies past the end).
int64_t ReadAt(DiskHandle* disk, uint64_t sector, int32_t count, int32_t sectorSize,
               void* buffer) {
  if (count <= 0) return 0;
  if (!SeekSector(disk, sector, sectorSize)) return -1;
  return ReadSectorsMoved(disk, count, sectorSize, buffer);
}

// The state a phase ends in after a transfer that moved nothing: a call
// that failed on a disk gone or in use says so, anything else fails.
int FailedState(DiskHandle* disk, int64_t moved, int32_t sectorSize, uint64_t goodSector) {
  return moved < 0 ? FinalStateOf(ClassifyFailure(disk, sectorSize, goodSector)) : kStateFailed;
}

}  // namespace

int TransferRateWorker(BenchmarkContext* context) {
  DiskHandle* disk = context->disk.handle.get();
  const int32_t sectorSize = static_cast<int32_t>(context->disk.bytesPerSector);
  const int32_t blockSize = context->blockSize;
  const uint64_t sectorCount = context->disk.sectorCount;
  AlignedBuffer buffer = SectorBuffer(context->disk.bytesPerSector, static_cast<size_t>(blockSize));
  if (!buffer.valid()) {
    context->state = kStateFailed;
    Send(context, kTransferRatePhase, 1);
    return 0;
  }

  const uint64_t segmentSectors = sectorCount / kRateSamples;
  const uint64_t blocksPerSample = segmentSectors / static_cast<uint64_t>(blockSize);
  const bool writing = context->mode == kModeWrite;

  context->state = kStateRunning;
  context->rateCount = 0;
  uint64_t goodSector = ReadSectorsAt(disk, 0, 1, sectorSize, buffer.data()) ? 0 : kNoGoodSector;
  if (writing) std::memset(buffer.data(), 0, buffer.size());
  // The writing handle's last look at the disk, before any sample is timed.
  if (writing && disk && !disk->ReadyToWrite()) {
    buffer.reset();
    EndPhase(context, kTransferRatePhase, kStateWriteRefused);
    return 0;
  }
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
        EndPhase(context, kTransferRatePhase, FailedState(disk, moved, sectorSize, goodSector));
        return 0;
      }
      if (StopRequested(context)) {
        buffer.reset();
        Send(context, kTransferRatePhase, 0);
        return 0;
      }
      elapsed = StopwatchElapsed();
      bytes += moved;
      goodSector = sector;
      sector += static_cast<uint64_t>(count);
      ++blocks;
    } while (blocks < blocksPerSample && elapsed < context->testTime);

    // The rate counts the bytes moved, in the disk's own sector size.
    context->rates[context->rateCount] = RateKBps(bytes, elapsed);
    Send(context, kTransferRatePhase, 0);
    ++context->rateCount;
  }

  buffer.reset();
  return EndPhase(context, kTransferRatePhase, kStateCompleted) ? 1 : 0;
}

int AccessTimeWorker(BenchmarkContext* context) {
  DiskHandle* disk = context->disk.handle.get();
  const int32_t sectorSize = static_cast<int32_t>(context->disk.bytesPerSector);
  const uint64_t capacity = context->disk.sectorCount;

  context->state = kStateRunning;
  context->accessCount = 0;
  StopwatchInit();
  AlignedBuffer sector = SectorBuffer(context->disk.bytesPerSector, 1);
  if (!sector.valid()) {
    EndPhase(context, kAccessTimePhase, kStateFailed);
    return 0;
  }

  LcgGenerator generator;
  std::array<uint64_t, kAccessSamples> positions;
  for (uint64_t& position : positions) position = AccessPosition(generator.Next(), capacity);

  uint64_t goodSector = ReadSectorsAt(disk, 0, 1, sectorSize, sector.data()) ? 0 : kNoGoodSector;
  StopwatchStart();

  uint64_t previous = 0;
  for (int k = 0; k < kAccessSamples; ++k) {
    const uint64_t position = positions[k];
    const uint64_t span = position > previous ? position - previous : previous - position;
    previous = position;
    context->seekSpan[k] = capacity == 0
                               ? 0
                               : static_cast<int32_t>(static_cast<double>(span) /
                                                      static_cast<double>(capacity) * 1000.0);

    // An empty disk has no sector to go to.
    const int32_t count = position < capacity ? 1 : 0;
    const int64_t moved = ReadAt(disk, position, count, sectorSize, sector.data());
    if (moved <= 0) {
      // Only another sector that read fine tells a lost disk from a bad sector.
      const uint64_t other = goodSector == position ? kNoGoodSector : goodSector;
      EndPhase(context, kAccessTimePhase, FailedState(disk, moved, sectorSize, other));
      return 0;
    }
    goodSector = position;
    if (StopRequested(context)) {
      Send(context, kAccessTimePhase, 0);
      return 0;
    }
    context->accessMs[k] = StopwatchElapsed() * 1000.0;
    Send(context, kAccessTimePhase, 0);
    ++context->accessCount;
    StopwatchStart();
  }

  return EndPhase(context, kAccessTimePhase, kStateCompleted) ? 1 : 0;
}

int BurstRateWorker(BenchmarkContext* context) {
  DiskHandle* disk = context->disk.handle.get();
  const int32_t unit = BurstUnit(context->disk.bytesPerSector);
  // A disk smaller than 32 KB is read whole, never past its end.
  const uint64_t diskBytes =
      std::min<uint64_t>(context->disk.sectorCount, kBurstBytes) * context->disk.bytesPerSector;
  const int32_t count = static_cast<int32_t>(std::min<uint64_t>(diskBytes, kBurstBytes) / unit);

  context->state = kStateRunning;
  StopwatchInit();
  // A sector size the other phases refuse is refused here too.
  AlignedBuffer buffer =
      SupportedSectorSize(context->disk.bytesPerSector) ? AlignedBuffer(kBurstBytes) : AlignedBuffer();
  if (!buffer.valid()) {
    EndPhase(context, kBurstRatePhase, kStateFailed);
    return 0;
  }

  int64_t timedBytes = 0;
  for (int i = 0; i < kBurstReads; ++i) {
    if (i == kBurstUntimedReads) StopwatchStart();
    const int64_t moved = ReadAt(disk, 0, count, unit, buffer.data());
    if (moved <= 0) {
      // Every read is of sector 0, so no other sector can tell a lost disk
      // from a bad sector there.
      EndPhase(context, kBurstRatePhase, FailedState(disk, moved, unit, kNoGoodSector));
      return 0;
    }
    if (StopRequested(context)) {
      Send(context, kBurstRatePhase, 0);
      return 0;
    }
    if (i >= kBurstUntimedReads) timedBytes += moved;
  }
  context->burstRate = RateKBps(timedBytes, StopwatchElapsed());

  return EndPhase(context, kBurstRatePhase, kStateCompleted) ? 1 : 0;
}

int32_t AverageTransferRate(const BenchmarkContext& context) {
  int64_t sum = 0;
  for (int32_t rate : context.rates) sum += rate;
  return static_cast<int32_t>(sum / kRateSamples);
}

double AverageAccessTime(const BenchmarkContext& context) {
  double sum = 0;
  for (int k = 0; k < context.accessCount; ++k) sum += context.accessMs[k];
  return sum * 0.00125;
}

}  // namespace kvx
