#include "jobs/error_scan_engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "disk/transfer_failure.h"
#include "jobs/block_partition.h"
#include "jobs/surface_pipeline.h"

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
  // A read moved whole some other way; the file pointer stands nowhere known.
  void NoteGood(uint64_t sector) {
    goodSector_ = sector;
    standsAt_ = kUnknown;
  }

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

namespace {

// One run: the chunk-by-chunk pass of the defined method, and the fast
// pass, which falls back on it for a block with a failed piece.
class Scanner {
 public:
  Scanner(const ScanRequest& request, RunFeed<ScanResult>& feed)
      : request_(request), feed_(feed), started_(std::chrono::steady_clock::now()) {}

  RunOutcome<ScanResult> Run();

 private:
  enum class BlockEnd { kDone, kStopped, kDiskGone };

  ScanResult& result() { return outcome_.result; }
  void Clock() {
    result().elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started_).count();
  }
  RunOutcome<ScanResult> Ended(RunEnd end) {
    Clock();
    outcome_.end = end;
    return std::move(outcome_);
  }
  BlockEnd ReadChunks(ScanBlock& block, uint64_t from, void* buffer);
  void FinishBlock(ScanBlock& block, double readUs);
  RunOutcome<ScanResult> RunFast();

  const ScanRequest& request_;
  RunFeed<ScanResult>& feed_;
  RunOutcome<ScanResult> outcome_;
  std::chrono::steady_clock::time_point started_;
  DiskHandle* disk_ = nullptr;
  int32_t sectorSize_ = 0;
  std::optional<SectorReader> reader_;
};

// The defined reads of block from sector from on: chunks of kChunkSectors
// (two in quick mode), the first failed one noted and ending the block.
Scanner::BlockEnd Scanner::ReadChunks(ScanBlock& block, uint64_t from, void* buffer) {
  ScanResult& r = result();
  const uint64_t end = block.lba + block.sectors;
  const uint64_t half = block.sectors / 2;
  const uint64_t reads =
      request_.quick ? 2 : (end - from + kChunkSectors - 1) / kChunkSectors;
  r.position = from;
  StopwatchStart();
  for (uint64_t k = 0; k < reads; ++k) {
    // No read leaves its block (the quick ones neither), so a block is
    // damaged only by a sector it holds and no read passes the disk's end.
    const int32_t count = static_cast<int32_t>(std::min<uint64_t>(end - r.position, kChunkSectors));
    const SectorReader::Outcome read = reader_->Read(r.position, count, buffer);
    const bool whole = read == SectorReader::Outcome::kWhole;
    if (!whole) {
      // Timed before any look at why.
      block.readUs = StopwatchElapsed() * 1e6;
      const int error = disk_->LastError();
      // A disk that went away has no damaged blocks to show; the scan ends.
      if (read == SectorReader::Outcome::kFailed &&
          ClassifyFailure(disk_, sectorSize_, reader_->goodSector()) == TransferFailure::kDiskGone) {
        outcome_.error = {error, "read at LBA " + std::to_string(r.position)};
        return BlockEnd::kDiskGone;
      }
      block.state = ScanBlockState::kDamaged;
      ++r.blocksDamaged;
      r.failedReads.push_back(r.position);
      Clock();
      feed_.Publish(r);
    }
    if (feed_.StopRequested()) {
      if (!whole) ++r.blocksDone;
      return BlockEnd::kStopped;
    }
    if (!whole) break;
    block.sectorsRead += static_cast<uint64_t>(count);
    r.bytesRead += static_cast<uint64_t>(count) * static_cast<uint64_t>(sectorSize_);
    r.position += request_.quick ? half : static_cast<uint64_t>(count);
  }
  FinishBlock(block, StopwatchElapsed() * 1e6);
  return BlockEnd::kDone;
}

void Scanner::FinishBlock(ScanBlock& block, double readUs) {
  if (block.state == ScanBlockState::kPending) {
    block.readUs = readUs;
    block.state = ScanBlockState::kGood;
  }
  ++result().blocksDone;
  Clock();
  feed_.Offer(result());
}

// Pieces of 1 MiB, kFastDepth in flight; a block's time runs from the end
// of the block before it, as the pieces overlap.
RunOutcome<ScanResult> Scanner::RunFast() {
  ScanResult& r = result();
  std::unique_ptr<IoQueue> queue = disk_->OpenQueue(kFastDepth);
  const size_t pieceBytes = static_cast<size_t>(FastPieceSectors(r.sectorBytes)) * r.sectorBytes;
  std::vector<AlignedBuffer> buffers;
  for (unsigned k = 0; queue && k < queue->Depth(); ++k) buffers.emplace_back(pieceBytes);
  AlignedBuffer chunk = SectorBuffer(r.sectorBytes, kChunkSectors);
  if (!queue || !chunk.valid() ||
      std::any_of(buffers.begin(), buffers.end(), [](const AlignedBuffer& b) { return !b.valid(); })) {
    outcome_.error = {queue ? ENOMEM : disk_->LastError(), "set up the fast scan"};
    return Ended(RunEnd::kFailed);
  }
  const BlockLayout layout = BlockPartition(request_.drive->sectorCount);
  auto lastBlock = std::chrono::steady_clock::now();
  const auto sinceLastBlock = [&] {
    const auto now = std::chrono::steady_clock::now();
    const double us = std::chrono::duration<double, std::micro>(now - lastBlock).count();
    lastBlock = now;
    return us;
  };
  BlockEnd stopped = BlockEnd::kDone;
  PipelineHooks hooks;
  hooks.buffer = [&](unsigned slot) -> void* { return buffers[slot].data(); };
  hooks.accept = [&](const SurfacePiece& piece, int64_t moved, const void*) {
    r.position = piece.lba;
    if (moved != int64_t{piece.sectors} * sectorSize_) return false;
    reader_->NoteGood(piece.lba);
    r.blocks[static_cast<size_t>(piece.block)].sectorsRead += static_cast<uint64_t>(piece.sectors);
    r.bytesRead += static_cast<uint64_t>(moved);
    r.position = piece.lba + static_cast<uint64_t>(piece.sectors);
    return true;
  };
  hooks.blockDone = [&](int32_t block) { FinishBlock(r.blocks[static_cast<size_t>(block)], sinceLastBlock()); };
  hooks.redo = [&](int32_t block, uint64_t from) {
    stopped = ReadChunks(r.blocks[static_cast<size_t>(block)], from, chunk.data());
    sinceLastBlock();
    return stopped == BlockEnd::kDone;
  };
  hooks.stopRequested = [&] { return feed_.StopRequested(); };
  switch (RunPieces(*queue, layout, r.sectorBytes, hooks)) {
    case PipelineEnd::kDone: return Ended(RunEnd::kCompleted);
    case PipelineEnd::kStopped: return Ended(RunEnd::kStopped);
    case PipelineEnd::kEnded: break;
    case PipelineEnd::kQueueFailed:
      outcome_.error = {errno, "wait for a read at LBA " + std::to_string(r.position)};
      return Ended(RunEnd::kFailed);
  }
  return Ended(stopped == BlockEnd::kDiskGone ? RunEnd::kDiskGone : RunEnd::kStopped);
}

RunOutcome<ScanResult> Scanner::Run() {
  ScanResult& r = result();
  r = PlannedScan(request_.drive, request_.quick);
  r.fast = request_.fast && !request_.quick;
  outcome_.error = StartError(request_.drive, r);
  if (!outcome_.error.context.empty()) return std::move(outcome_);
  disk_ = request_.drive->handle.get();
  sectorSize_ = static_cast<int32_t>(request_.drive->bytesPerSector);
  reader_.emplace(disk_, sectorSize_);
  StopwatchInit();
  if (r.fast) return RunFast();
  AlignedBuffer buffer = SectorBuffer(request_.drive->bytesPerSector, kChunkSectors);
  if (!buffer.valid()) {
    outcome_.error = {ENOMEM, "allocate the scan buffer"};
    return std::move(outcome_);
  }
  for (ScanBlock& block : r.blocks) {
    switch (ReadChunks(block, block.lba, buffer.data())) {
      case BlockEnd::kDone: break;
      case BlockEnd::kStopped: return Ended(RunEnd::kStopped);
      case BlockEnd::kDiskGone: return Ended(RunEnd::kDiskGone);
    }
  }
  return Ended(RunEnd::kCompleted);
}

}  // namespace

RunOutcome<ScanResult> RunErrorScan(const ScanRequest& request, RunFeed<ScanResult>& feed) {
  return Scanner(request, feed).Run();
}

}  // namespace kvx
