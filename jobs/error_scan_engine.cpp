#include "jobs/error_scan_engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <string>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "disk/transfer_failure.h"
#include "jobs/block_partition.h"

namespace kvx {

namespace {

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

// Why the disk cannot be scanned at all; an empty context when it can.
RunError StartError(const DriveRecord* drive, const ScanResult& planned) {
  if (!drive || !drive->handle) return {0, "no open disk to scan"};
  if (planned.blocks.empty()) return {0, "the disk has no sectors"};
  if (!SupportedSectorSize(drive->bytesPerSector))
    return {0, "sectors of " + std::to_string(drive->bytesPerSector) + " bytes"};
  return {};
}

}  // namespace

ScanResult PlannedScan(const DriveRecord* drive, bool quick) {
  ScanResult result;
  result.quick = quick;
  if (!drive) return result;
  result.model = drive->model;
  result.sectorBytes = drive->bytesPerSector;
  const BlockLayout layout = BlockPartition(drive->sectorCount);
  result.blocks.resize(static_cast<size_t>(layout.blockCount));
  for (int32_t i = 0; i < layout.blockCount; ++i) {
    result.blocks[static_cast<size_t>(i)].lba = BlockStart(layout, i);
    result.blocks[static_cast<size_t>(i)].sectors = BlockLength(layout, i);
  }
  return result;
}

RunOutcome<ScanResult> RunErrorScan(const ScanRequest& request, RunFeed<ScanResult>& feed) {
  RunOutcome<ScanResult> outcome;
  ScanResult& result = outcome.result;
  result = PlannedScan(request.drive, request.quick);
  outcome.error = StartError(request.drive, result);
  if (!outcome.error.context.empty()) return outcome;
  AlignedBuffer buffer = SectorBuffer(request.drive->bytesPerSector, kChunkSectors);
  if (!buffer.valid()) {
    outcome.error = {ENOMEM, "allocate the scan buffer"};
    return outcome;
  }

  DiskHandle* disk = request.drive->handle.get();
  const int32_t sectorSize = static_cast<int32_t>(request.drive->bytesPerSector);
  SectorReader reader(disk, sectorSize);
  const auto started = std::chrono::steady_clock::now();
  const auto clock = [&] {
    result.elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started).count();
  };
  const auto ended = [&](RunEnd end) {
    clock();
    outcome.end = end;
    return outcome;
  };
  StopwatchInit();

  for (ScanBlock& block : result.blocks) {
    const uint64_t end = block.lba + block.sectors;
    const uint64_t half = block.sectors / 2;
    const uint64_t reads = request.quick ? 2 : (block.sectors + kChunkSectors - 1) / kChunkSectors;
    result.position = block.lba;
    StopwatchStart();
    for (uint64_t k = 0; k < reads; ++k) {
      // No read leaves its block (the quick ones neither), so a block is
      // damaged only by a sector it holds and no read passes the disk's end.
      const int32_t count =
          static_cast<int32_t>(std::min<uint64_t>(end - result.position, kChunkSectors));
      const SectorReader::Outcome read = reader.Read(result.position, count, buffer.data());
      const bool whole = read == SectorReader::Outcome::kWhole;
      if (!whole) {
        // Timed before any look at why.
        block.readUs = StopwatchElapsed() * 1e6;
        const int error = disk->LastError();
        // A disk that went away has no damaged blocks to show; the scan ends.
        if (read == SectorReader::Outcome::kFailed &&
            ClassifyFailure(disk, sectorSize, reader.goodSector()) == TransferFailure::kDiskGone) {
          outcome.error = {error, "read at LBA " + std::to_string(result.position)};
          return ended(RunEnd::kDiskGone);
        }
        block.state = ScanBlockState::kDamaged;
        ++result.blocksDamaged;
        result.failedReads.push_back(result.position);
        clock();
        feed.Publish(result);
      }
      if (feed.StopRequested()) {
        if (!whole) ++result.blocksDone;
        return ended(RunEnd::kStopped);
      }
      if (!whole) break;
      block.sectorsRead += static_cast<uint64_t>(count);
      result.bytesRead += static_cast<uint64_t>(count) * static_cast<uint64_t>(sectorSize);
      result.position += request.quick ? half : static_cast<uint64_t>(count);
    }
    if (block.state == ScanBlockState::kPending) {
      block.readUs = StopwatchElapsed() * 1e6;
      block.state = ScanBlockState::kGood;
    }
    ++result.blocksDone;
    clock();
    feed.Offer(result);
  }
  return ended(RunEnd::kCompleted);
}

}  // namespace kvx
