#include "jobs/erase_engine.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "disk/transfer_failure.h"
#include "jobs/block_partition.h"
#include "jobs/erase_pattern.h"
#include "jobs/lcg_generator.h"

namespace kvx {

namespace {

void Send(EraseJob* job, int code, int detail) {
  if (job->progress) job->progress(code, detail);
}

// Moves the run to state; a stop the page asked for meanwhile stands and
// is answered instead. Whether the run goes on.
bool Enter(EraseJob* job, int state) {
  int current = job->state.load();
  do {
    if (current == kEraseStopped) {
      Send(job, 0, 0);
      return false;
    }
  } while (!job->state.compare_exchange_weak(current, state));
  return true;
}

// Enter, then the report of that state. Whether the run goes on.
bool Report(EraseJob* job, int state, int code) {
  if (!Enter(job, state)) return false;
  Send(job, code, 0);
  return true;
}

// What the worker works on, taken from the job once, and what it learns
// of the disk on the way.
struct EraseDisk {
  DiskHandle* handle = nullptr;
  int32_t sectorSize = 0;
  size_t chunkBytes = 0;
  BlockLayout layout;
  uint64_t goodSector = kNoGoodSector;  // start of the last chunk moved whole
  TransferFailure failure = TransferFailure::kSectors;  // of the last failed call
};

// What one transfer did: moved every byte, fewer (a write that left the
// rest unwritten, a read-back that differs), or the call failed.
enum class Moved { kWhole, kPart, kFailed };

Moved Outcome(int64_t moved, int32_t count, int32_t sectorSize) {
  if (moved < 0) return Moved::kFailed;
  return moved == int64_t{count} * sectorSize ? Moved::kWhole : Moved::kPart;
}

enum class BlockOutcome { kDone, kFailed, kStopped, kDiskLost };

// A failed call on the disk: a failed block, or a disk gone or in use.
BlockOutcome FailedCall(EraseDisk& disk) {
  disk.failure = ClassifyFailure(disk.handle, disk.sectorSize, disk.goodSector);
  return disk.failure == TransferFailure::kSectors ? BlockOutcome::kFailed : BlockOutcome::kDiskLost;
}

// Ends the run on a disk gone or in use, unless a stop came first. False.
bool EndOnLostDisk(EraseJob* job, const EraseDisk& disk) {
  if (Enter(job, FinalStateOf(disk.failure))) Send(job, 0, 0);
  return false;
}

// Runs block i through transfer(count) in chunks of kChunkSectors, the
// last one taking what is left, polling for a stop after each; the first
// transfer that fails ends the block. The block is sought once: every
// transfer before the current one moved all it was asked to, so the file
// pointer stands at the chunk.
template <typename Transfer>
BlockOutcome RunBlock(EraseJob* job, EraseDisk& disk, int32_t i, Transfer transfer) {
  const uint64_t start = BlockStart(disk.layout, i);
  const uint64_t end = start + BlockLength(disk.layout, i);
  job->position = start;
  StopwatchStart();
  if (!SeekSector(disk.handle, start, disk.sectorSize)) {
    job->speedKBps = 0;
    return FailedCall(disk);
  }
  Moved moved = Moved::kWhole;
  while (job->position < end) {
    const auto count = static_cast<int32_t>(std::min<uint64_t>(end - job->position, kChunkSectors));
    moved = transfer(count);
    if (job->state.load() == kEraseStopped) return BlockOutcome::kStopped;
    if (moved != Moved::kWhole) break;
    disk.goodSector = job->position;
    job->position += static_cast<uint64_t>(count);
  }
  job->speedKBps = RateKBps((job->position - start) * static_cast<uint64_t>(disk.sectorSize),
                             StopwatchElapsed());
  if (moved == Moved::kFailed) return FailedCall(disk);
  return moved == Moved::kWhole ? BlockOutcome::kDone : BlockOutcome::kFailed;
}

// Every block through transfer in state, each reported with 1 when it
// failed; failures are counted in *failures. A disk gone or in use ends
// the run instead. Whether the run goes on.
template <typename Transfer>
bool RunBlocks(EraseJob* job, EraseDisk& disk, int state, int32_t* failures, Transfer transfer) {
  if (!Enter(job, state)) return false;
  for (int32_t i = 0; i < disk.layout.blockCount; ++i) {
    const BlockOutcome outcome = RunBlock(job, disk, i, transfer);
    if (outcome == BlockOutcome::kStopped) {
      Send(job, 0, 0);
      return false;
    }
    if (outcome == BlockOutcome::kDiskLost) return EndOnLostDisk(job, disk);
    if (outcome == BlockOutcome::kFailed) ++*failures;
    Send(job, i, outcome == BlockOutcome::kFailed ? 1 : 0);
  }
  return true;
}

// One pass from the pattern buffer, flushed before it is reported done.
// Whether the run goes on.
bool WritePass(EraseJob* job, EraseDisk& disk, int32_t pass, const uint8_t* pattern) {
  job->currentPass = pass;
  job->position = 0;
  StopwatchInit();
  if (!Report(job, kErasePassStarting, pass)) return false;
  auto write = [&](int32_t count) {
    return Outcome(WriteSectorsMoved(disk.handle, count, disk.sectorSize, pattern), count,
                   disk.sectorSize);
  };
  if (!RunBlocks(job, disk, kEraseWriting, &job->errorCount, write)) return false;
  // Data the device may still lose from a cache are not erased: a failed
  // flush is an error of this pass.
  if (!disk.handle->Flush()) {
    if (FailedCall(disk) == BlockOutcome::kDiskLost) return EndOnLostDisk(job, disk);
    ++job->errorCount;
  }
  return Report(job, kErasePassFinished, 0);
}

// Reads every block back and compares it with the last pass's pattern; a
// block that differs or cannot be read is counted. Whether the run goes on.
bool VerifyPass(EraseJob* job, EraseDisk& disk, const uint8_t* pattern, uint8_t* readBuffer) {
  job->position = 0;
  StopwatchInit();
  if (!Report(job, kEraseVerifyStarting, 0)) return false;
  auto readBack = [&](int32_t count) {
    const Moved moved =
        Outcome(ReadSectorsMoved(disk.handle, count, disk.sectorSize, readBuffer), count,
                disk.sectorSize);
    if (moved != Moved::kWhole) return moved;
    const bool same =
        std::memcmp(readBuffer, pattern, static_cast<size_t>(count) * disk.sectorSize) == 0;
    return same ? Moved::kWhole : Moved::kPart;
  };
  return RunBlocks(job, disk, kEraseVerifying, &job->verifyErrorCount, readBack);
}

// Whether the job names a run the worker can do.
bool Runnable(const EraseJob& job, const EraseDisk& disk) {
  return disk.handle && disk.sectorSize > 0 && disk.layout.blockCount > 0 && job.firstPass >= 1 &&
         job.firstPass <= job.lastPass && job.lastPass <= ErasePasses(job.method);
}

}  // namespace

int EraseWorker(EraseJob* job) {
  EraseDisk disk;
  if (const DriveRecord* drive = job->drive) {
    disk.handle = drive->handle.get();
    disk.sectorSize = static_cast<int32_t>(drive->bytesPerSector);
    disk.chunkBytes = static_cast<size_t>(kChunkSectors) * drive->bytesPerSector;
    disk.layout = BlockPartition(drive->sectorCount);
  }
  AlignedBuffer pattern;
  AlignedBuffer readBuffer;
  if (Runnable(*job, disk)) {
    pattern = SectorBuffer(job->drive->bytesPerSector, kChunkSectors);
    if (job->verify) readBuffer = SectorBuffer(job->drive->bytesPerSector, kChunkSectors);
  }
  if (!pattern.valid() || (job->verify && !readBuffer.valid())) {
    if (Enter(job, kEraseNotStarted)) Send(job, 0, 0);
    return 0;
  }

  // The writing handle's last look at the disk, before any block is timed.
  if (!disk.handle->ReadyToWrite()) {
    if (Enter(job, kEraseRefused)) Send(job, 0, 0);
    return 0;
  }
  // One generator for the whole run, started afresh in every worker, so
  // that a run repeats exactly.
  LcgGenerator random;
  const std::span<uint8_t> buffer(pattern.data(), disk.chunkBytes);
  for (int32_t pass = job->firstPass; pass <= job->lastPass; ++pass) {
    ErasePattern(job->method, pass, buffer, random);
    if (!WritePass(job, disk, pass, buffer.data())) return 0;
  }
  if (job->verify && !VerifyPass(job, disk, buffer.data(), readBuffer.data())) return 0;
  return Report(job, kEraseFinished, 0) ? 1 : 0;
}

}  // namespace kvx
