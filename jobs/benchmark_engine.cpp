#include "jobs/benchmark_engine.h"

#include <cstring>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "jobs/lcg_generator.h"
#include "platform/aligned_buffer.h"

namespace kvx {

namespace {

constexpr int32_t kBurstReads = 3100;
constexpr int32_t kBurstUntimedReads = 100;
constexpr int32_t kBurstBytes = 32768;
// 3000 timed reads of 32 KB, in KB.
constexpr double kBurstTimedKB = 96000.0;
// Beyond this capacity r × 65536 no longer wraps and would leave the rest
// of the disk unvisited.
constexpr uint64_t kWrappingCapacityLimit = 32767ull * 65536ull;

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

// The sector an access sample reads for generator output r (0 to 32767):
// up to the limit exactly as r × 65536 wraps, above it the same draws
// spread over the whole disk.
uint64_t AccessPosition(int r, uint64_t capacity) {
  if (capacity == 0) return 0;
  const uint64_t draw = static_cast<uint64_t>(r);
  if (capacity <= kWrappingCapacityLimit) return (draw * 65536) % capacity;
  return draw * (capacity / 32768);
}

}  // namespace

int TransferRateWorker(BenchmarkContext* context) {
  DiskHandle* disk = context->disk.handle.get();
  const int32_t sectorSize = static_cast<int32_t>(context->disk.bytesPerSector);
  const int32_t blockSize = context->blockSize;
  AlignedBuffer buffer(static_cast<size_t>(blockSize) * static_cast<size_t>(sectorSize));
  if (!buffer.valid()) {
    context->state = kStateFailed;
    Send(context, kTransferRatePhase, 1);
    return 0;
  }

  const uint64_t segmentSectors = context->disk.sectorCount / kRateSamples;
  const uint64_t blocksPerSample = segmentSectors / static_cast<uint64_t>(blockSize);
  const bool writing = context->mode == kModeWrite;
  // Rates count the bytes moved, so 4096-byte sectors are not taken for 512.
  const int64_t blockBytes = static_cast<int64_t>(blockSize) * sectorSize;

  context->state = kStateRunning;
  context->rateCount = 0;
  ReadSectorsAt(disk, 0, 1, sectorSize, buffer.data());
  if (writing) std::memset(buffer.data(), 0, buffer.size());
  StopwatchInit();

  for (int i = 0; i < kRateSamples; ++i) {
    const uint64_t position = static_cast<uint64_t>(i) * segmentSectors;
    // One sector just before the sample puts the head in place untimed; the
    // first sample goes on from the warm-up read at sector 1.
    if (i > 0) {
      if (writing)
        WriteSectorsAt(disk, position - 1, 1, sectorSize, buffer.data());
      else
        ReadSectorsAt(disk, position - 1, 1, sectorSize, buffer.data());
    }
    StopwatchStart();
    uint64_t blocks = 0;
    double elapsed = 0;
    do {
      const int ok = writing ? WriteSectors(disk, blockSize, sectorSize, buffer.data())
                             : ReadSectors(disk, blockSize, sectorSize, buffer.data());
      if (!ok) {
        buffer.reset();
        EndPhase(context, kTransferRatePhase, kStateFailed);
        return 0;
      }
      if (StopRequested(context)) {
        buffer.reset();
        Send(context, kTransferRatePhase, 0);
        return 0;
      }
      elapsed = StopwatchElapsed();
      ++blocks;
    } while (blocks < blocksPerSample && elapsed < context->testTime);

    const int64_t kilobytes = static_cast<int64_t>(blocks) * blockBytes / 1024;
    context->rates[context->rateCount] =
        static_cast<int32_t>(static_cast<double>(kilobytes) / elapsed);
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
  AlignedBuffer sector(static_cast<size_t>(sectorSize));
  if (!sector.valid()) {
    EndPhase(context, kAccessTimePhase, kStateFailed);
    return 0;
  }

  LcgGenerator generator;
  std::array<uint64_t, kAccessSamples> positions;
  for (uint64_t& position : positions) position = AccessPosition(generator.Next(), capacity);

  ReadSectorsAt(disk, 0, 1, sectorSize, sector.data());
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

    if (!ReadSectorsAt(disk, position, 1, sectorSize, sector.data())) {
      EndPhase(context, kAccessTimePhase, kStateFailed);
      return 0;
    }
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

  context->state = kStateRunning;
  StopwatchInit();
  AlignedBuffer buffer(kBurstBytes);
  if (!buffer.valid()) {
    EndPhase(context, kBurstRatePhase, kStateFailed);
    return 0;
  }

  for (int i = 0; i < kBurstReads; ++i) {
    if (i == kBurstUntimedReads) StopwatchStart();
    if (!ReadSectorsAt(disk, 0, kBurstBytes / unit, unit, buffer.data())) {
      EndPhase(context, kBurstRatePhase, kStateFailed);
      return 0;
    }
    if (StopRequested(context)) {
      Send(context, kBurstRatePhase, 0);
      return 0;
    }
  }
  context->burstRate = static_cast<int32_t>(kBurstTimedKB / StopwatchElapsed());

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
