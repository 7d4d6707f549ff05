#include "jobs/error_scan_engine.h"

#include <algorithm>
#include <limits>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "disk/transfer_failure.h"

namespace kvx {

namespace {

void Send(ErrorScanJob* job, int code, int detail) {
  if (job->progress) job->progress(code, detail);
}

// Ends the scan in finalState and reports it; a stop that arrived after
// the last poll is kept, so the page never sees a stopped run end twice.
// Whether the scan ended in finalState.
bool EndScan(ErrorScanJob* job, int finalState) {
  int expected = kStateRunning;
  const bool ended = job->state.compare_exchange_strong(expected, finalState);
  Send(job, 0, 0);
  return ended;
}

// Reads of one disk that seek only where the file pointer does not already
// stand, so that a pass over consecutive sectors costs one call a read.
class SectorReader {
 public:
  SectorReader(DiskHandle* disk, int32_t sectorSize) : disk_(disk), sectorSize_(sectorSize) {}

  enum class Outcome { kWhole, kShort, kFailed };

  // Whether all count sectors at sector were read (kWhole), a read moved
  // fewer bytes than asked, stopping at a sector it could not read
  // (kShort), or the seek or read failed (kFailed, errno in the handle).
  Outcome Read(uint64_t sector, int32_t count, void* buffer) {
    const bool positioned = standsAt_ == sector;
    standsAt_ = kUnknown;
    if (!positioned && !SeekSector(disk_, sector, sectorSize_)) return Outcome::kFailed;
    const int64_t moved = ReadSectorsMoved(disk_, count, sectorSize_, buffer);
    if (moved < 0) return Outcome::kFailed;
    if (moved != int64_t{count} * sectorSize_) return Outcome::kShort;
    goodSector_ = sector;
    standsAt_ = sector + static_cast<uint64_t>(count);
    return Outcome::kWhole;
  }

  // The first sector of the last whole read, or kNoGoodSector.
  uint64_t goodSector() const { return goodSector_; }

 private:
  DiskHandle* disk_;
  int32_t sectorSize_;
  // No sector has a byte offset this large, so it stands for "unknown",
  // as the pointer is after a failed read.
  static constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();
  uint64_t standsAt_ = kUnknown;
  uint64_t goodSector_ = kNoGoodSector;
};

}  // namespace

int ErrorScanWorker(ErrorScanJob* job) {
  // The page has set the state; a stop it asked for before this thread
  // ran must stand.
  int idle = kStateIdle;
  job->state.compare_exchange_strong(idle, kStateRunning);
  const DriveRecord* drive = job->drive;
  const int32_t blockCount = job->blockCount;
  DiskHandle* disk = drive ? drive->handle.get() : nullptr;
  const uint64_t sectorCount = drive ? drive->sectorCount : 0;
  const int32_t sectorSize = drive ? static_cast<int32_t>(drive->bytesPerSector) : 0;
  if (!disk || blockCount <= 0 || sectorSize <= 0 ||
      sectorCount < static_cast<uint64_t>(blockCount)) {
    EndScan(job, kStateFailed);
    return 0;
  }
  AlignedBuffer buffer = SectorBuffer(drive->bytesPerSector, kChunkSectors);
  if (!buffer.valid()) {
    EndScan(job, kStateFailed);
    return 0;
  }

  SectorReader reader(disk, sectorSize);
  const uint64_t blockSectors = sectorCount / static_cast<uint64_t>(blockCount);
  const uint64_t remainder = sectorCount % static_cast<uint64_t>(blockCount);
  job->position = 0;
  StopwatchInit();

  for (int32_t i = 0; i < blockCount; ++i) {
    const uint64_t start = static_cast<uint64_t>(i) * blockSectors;
    const uint64_t length = blockSectors + (i == blockCount - 1 ? remainder : 0);
    const uint64_t half = length / 2;
    const uint64_t reads = job->quick ? 2 : (length + kChunkSectors - 1) / kChunkSectors;
    job->position = start;
    bool damaged = false;
    uint64_t sectorsRead = 0;
    double elapsed = -1;  // taken at a failed read, before any look at why
    StopwatchStart();
    for (uint64_t k = 0; k < reads; ++k) {
      // No read leaves its block (the quick ones neither), so a block is
      // damaged only by a sector it holds and no read passes the disk's end.
      const int32_t count = static_cast<int32_t>(
          std::min<uint64_t>(start + length - job->position, kChunkSectors));
      const SectorReader::Outcome outcome = reader.Read(job->position, count, buffer.data());
      const bool ok = outcome == SectorReader::Outcome::kWhole;
      if (!ok) {
        elapsed = StopwatchElapsed();
        // A disk that went away has no damaged blocks to show; the scan ends.
        if (outcome == SectorReader::Outcome::kFailed &&
            ClassifyFailure(disk, sectorSize, reader.goodSector()) == TransferFailure::kDiskGone) {
          buffer.reset();
          EndScan(job, kStateDiskGone);
          return 0;
        }
        Send(job, kScanReadFailed, 0);
        ++job->damagedCount;
        damaged = true;
      }
      if (job->state.load() == kStateStopRequested) {
        buffer.reset();
        Send(job, 0, 0);
        return 0;
      }
      if (!ok) break;
      sectorsRead += static_cast<uint64_t>(count);
      job->position += job->quick ? half : static_cast<uint64_t>(count);
    }
    if (elapsed < 0) elapsed = StopwatchElapsed();
    job->speedKBps = RateKBps(sectorsRead * static_cast<uint64_t>(sectorSize), elapsed);
    Send(job, i, damaged ? 1 : 0);
  }

  buffer.reset();
  return EndScan(job, kStateCompleted) ? 1 : 0;
}

}  // namespace kvx
