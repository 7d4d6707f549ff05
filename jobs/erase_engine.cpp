#include "jobs/erase_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "disk/disk_device.h"
#include "disk/stopwatch.h"
#include "disk/transfer_failure.h"
#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/lcg_generator.h"
#include "jobs/surface_pipeline.h"

namespace kvx {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// What one transfer did: moved every byte, fewer (a write that left the
// rest unwritten, a read-back that differs), or the call failed.
enum class Moved { kWhole, kPart, kFailed };

Moved Outcome(int64_t moved, int32_t count, int32_t sectorSize) {
  if (moved < 0) return Moved::kFailed;
  return moved == int64_t{count} * sectorSize ? Moved::kWhole : Moved::kPart;
}

enum class BlockOutcome { kDone, kFailed, kStopped, kDiskLost };

class Eraser {
 public:
  Eraser(const EraseRequest& request, RunFeed<EraseResult>& feed)
      : request_(request), feed_(feed), handle_(request.drive.handle.get()) {
    const DriveRecord& drive = request.drive;
    sectorSize_ = static_cast<int32_t>(drive.bytesPerSector);
    layout_ = BlockPartition(drive.sectorCount);
    EraseResult& r = outcome_.result;
    r.model = drive.model;
    r.sectorCount = drive.sectorCount;
    r.bytesPerSector = drive.bytesPerSector;
    r.method = request.method;
    r.firstPass = request.firstPass;
    r.lastPass = ErasePasses(request.method);
    r.verify.asked = request.verify;
    r.fast = request.fast;
    r.started = std::chrono::system_clock::now();
    runStart_ = Clock::now();
  }

  RunOutcome<EraseResult> Run();

 private:
  bool Runnable() const {
    return handle_ && SupportedSectorSize(request_.drive.bytesPerSector) &&
           layout_.blockCount > 0 && request_.firstPass >= 1 &&
           request_.firstPass <= ErasePasses(request_.method);
  }
  EraseResult& result() { return outcome_.result; }
  void StartStep();
  BlockOutcome FailedCall();
  template <typename Transfer>
  BlockOutcome RunBlock(int32_t i, uint64_t from, Transfer transfer);
  bool NoteBlock(int32_t i, BlockOutcome outcome, int32_t& failures);
  template <typename Transfer>
  bool RunBlocks(int32_t& failures, Transfer transfer);
  template <typename Transfer, typename Accept>
  bool RunBlocksFast(int32_t& failures, Transfer transfer, Accept accept, bool write,
                     const uint8_t* pattern);
  bool WritePass(int32_t pass, const uint8_t* pattern);
  bool VerifyPass(const uint8_t* pattern, uint8_t* readBuffer);
  void NoteMismatch(uint64_t sector, const uint8_t* read, const uint8_t* pattern, int32_t count);
  void NoteWriteFailure(int errnum, const std::string& context);
  // Ends the run so; false, for the callers that stop there.
  bool End(RunEnd end, RunError error = {});

  const EraseRequest& request_;
  RunFeed<EraseResult>& feed_;
  DiskHandle* handle_;
  int32_t sectorSize_ = 0;
  BlockLayout layout_;
  uint64_t goodSector_ = kNoGoodSector;  // start of the last chunk moved whole
  TransferFailure failure_ = TransferFailure::kSectors;  // of the last failed call
  RunOutcome<EraseResult> outcome_;
  std::optional<RunError> firstWriteFailure_;
  Clock::time_point runStart_;
};

bool Eraser::End(RunEnd end, RunError error) {
  EraseResult& r = result();
  r.end = end;
  r.ended = std::chrono::system_clock::now();
  r.seconds = SecondsBetween(runStart_, Clock::now());
  outcome_.end = end;
  outcome_.error = std::move(error);
  return false;
}

// A pass or the read-back begins: every block pending again.
void Eraser::StartStep() {
  EraseResult& r = result();
  r.position = 0;
  r.blocks.assign(static_cast<size_t>(layout_.blockCount), static_cast<int8_t>(kBlockPending));
  StopwatchInit();
}

// A failed call on the disk: a failed block, or a disk gone or in use.
BlockOutcome Eraser::FailedCall() {
  failure_ = ClassifyFailure(handle_, sectorSize_, goodSector_);
  return failure_ == TransferFailure::kSectors ? BlockOutcome::kFailed : BlockOutcome::kDiskLost;
}

// Runs block i from sector from (its start, or a chunk the fast pass
// could not move) through transfer(count) in chunks of kChunkSectors, the
// last one taking what is left, polling for a stop after each; the first
// transfer that fails ends the block. The block is sought once: every
// transfer before the current one moved all it was asked to, so the file
// pointer stands at the chunk.
template <typename Transfer>
BlockOutcome Eraser::RunBlock(int32_t i, uint64_t from, Transfer transfer) {
  EraseResult& r = result();
  const uint64_t start = from;
  const uint64_t end = BlockStart(layout_, i) + BlockLength(layout_, i);
  r.position = start;
  StopwatchStart();
  if (!SeekSector(handle_, start, sectorSize_)) {
    r.blockBytesPerSecond = 0;
    return FailedCall();
  }
  Moved moved = Moved::kWhole;
  while (r.position < end) {
    const auto count = static_cast<int32_t>(std::min<uint64_t>(end - r.position, kChunkSectors));
    moved = transfer(count);
    if (feed_.StopRequested()) return BlockOutcome::kStopped;
    if (moved != Moved::kWhole) break;
    goodSector_ = r.position;
    r.position += static_cast<uint64_t>(count);
  }
  const double bytes = static_cast<double>((r.position - start) * static_cast<uint64_t>(sectorSize_));
  // A rate as the KB/s of the page, clamped the same way.
  r.blockBytesPerSecond = RateKBps(bytes, StopwatchElapsed()) * 1024.0;
  if (moved == Moved::kFailed) return FailedCall();
  return moved == Moved::kWhole ? BlockOutcome::kDone : BlockOutcome::kFailed;
}

// Every block through transfer, each marked damaged when it failed and
// counted in failures. A disk gone or in use ends the run instead.
// Whether the run goes on.
// A block's end: counted, painted and offered; false when it ends the run.
bool Eraser::NoteBlock(int32_t i, BlockOutcome outcome, int32_t& failures) {
  EraseResult& r = result();
  if (outcome == BlockOutcome::kStopped) return End(RunEnd::kStopped);
  if (outcome == BlockOutcome::kDiskLost) {
    return End(failure_ == TransferFailure::kDiskGone ? RunEnd::kDiskGone : RunEnd::kWriteRefused,
               {handle_->LastError(), "at LBA " + std::to_string(r.position)});
  }
  if (outcome == BlockOutcome::kFailed) ++failures;
  r.blocks[static_cast<size_t>(i)] =
      static_cast<int8_t>(outcome == BlockOutcome::kFailed ? kBlockDamaged : kBlockGood);
  ++r.blocksDone;
  r.seconds = SecondsBetween(runStart_, Clock::now());
  feed_.Offer(r);
  return true;
}

template <typename Transfer>
bool Eraser::RunBlocks(int32_t& failures, Transfer transfer) {
  for (int32_t i = 0; i < layout_.blockCount; ++i) {
    if (!NoteBlock(i, RunBlock(i, BlockStart(layout_, i), transfer), failures)) return false;
  }
  return true;
}

// The fast pass: pieces of 1 MiB from pattern (a write) or into the
// slots' buffers (a read-back), accept(piece, moved, data) judging each;
// a block with a piece that fails goes through RunBlock from that piece
// on, so it ends as the chunk-by-chunk pass would end it. A block's rate
// runs from the end of the block before it, as the pieces overlap.
template <typename Transfer, typename Accept>
bool Eraser::RunBlocksFast(int32_t& failures, Transfer transfer, Accept accept, bool write,
                           const uint8_t* pattern) {
  EraseResult& r = result();
  std::unique_ptr<IoQueue> queue = handle_->OpenQueue(kFastDepth);
  if (!queue) {
    failure_ = ClassifyFailure(handle_, sectorSize_, goodSector_);
    return End(failure_ == TransferFailure::kDiskInUse ? RunEnd::kWriteRefused : RunEnd::kFailed,
               {handle_->LastError(), "set up the fast transfers"});
  }
  const size_t pieceBytes = static_cast<size_t>(FastPieceSectors(r.bytesPerSector)) * r.bytesPerSector;
  std::vector<AlignedBuffer> buffers;
  for (unsigned k = 0; !write && k < queue->Depth(); ++k) buffers.emplace_back(pieceBytes);
  if (std::any_of(buffers.begin(), buffers.end(), [](const AlignedBuffer& b) { return !b.valid(); }))
    return End(RunEnd::kFailed, {ENOMEM, "allocate the read-back buffers"});
  Clock::time_point lastBlock = Clock::now();
  const auto blockRate = [&](int32_t block, uint64_t from) {
    const Clock::time_point now = Clock::now();
    const uint64_t end = BlockStart(layout_, block) + BlockLength(layout_, block);
    const double bytes = static_cast<double>((end - from) * r.bytesPerSector);
    r.blockBytesPerSecond = RateKBps(bytes, SecondsBetween(lastBlock, now)) * 1024.0;
    lastBlock = now;
  };
  bool goesOn = true;
  PipelineHooks hooks;
  hooks.write = write;
  hooks.buffer = [&](unsigned slot) -> void* {
    return write ? const_cast<uint8_t*>(pattern) : buffers[slot].data();
  };
  hooks.accept = [&](const SurfacePiece& piece, int64_t moved, const void* data) {
    r.position = piece.lba;
    if (!accept(piece, moved, static_cast<const uint8_t*>(data))) return false;
    goodSector_ = piece.lba;
    r.position = piece.lba + static_cast<uint64_t>(piece.sectors);
    return true;
  };
  hooks.blockDone = [&](int32_t block) {
    blockRate(block, BlockStart(layout_, block));
    goesOn = NoteBlock(block, BlockOutcome::kDone, failures);
  };
  hooks.redo = [&](int32_t block, uint64_t from) {
    goesOn = NoteBlock(block, RunBlock(block, from, transfer), failures);
    lastBlock = Clock::now();
    return goesOn;
  };
  hooks.stopRequested = [&] { return !goesOn || feed_.StopRequested(); };
  switch (RunPieces(*queue, layout_, r.bytesPerSector, hooks)) {
    case PipelineEnd::kDone: return goesOn;
    case PipelineEnd::kStopped: return goesOn ? End(RunEnd::kStopped) : false;
    case PipelineEnd::kEnded: return false;
    case PipelineEnd::kQueueFailed: break;
  }
  return End(RunEnd::kFailed, {errno, "wait for a transfer at LBA " + std::to_string(r.position)});
}

void Eraser::NoteWriteFailure(int errnum, const std::string& context) {
  if (!firstWriteFailure_) firstWriteFailure_ = RunError{errnum, context};
}

// One pass from the pattern buffer, flushed before it is done. Whether
// the run goes on.
bool Eraser::WritePass(int32_t pass, const uint8_t* pattern) {
  if (feed_.StopRequested()) return End(RunEnd::kStopped);
  EraseResult& r = result();
  ErasePassResult& p = r.passes.emplace_back();
  p.number = pass;
  p.pattern = ErasePatternOf(request_.method, pass);
  p.started = std::chrono::system_clock::now();
  const Clock::time_point passStart = Clock::now();
  StartStep();
  feed_.Publish(r);
  if (feed_.StopRequested()) return End(RunEnd::kStopped);
  const int32_t sectorSize = sectorSize_;
  auto write = [&](int32_t count) {
    const int64_t moved = WriteSectorsMoved(handle_, count, sectorSize, pattern);
    const Moved outcome = Outcome(moved, count, sectorSize);
    if (outcome == Moved::kWhole) {
      r.passes.back().bytes += static_cast<uint64_t>(moved);
    } else {
      NoteWriteFailure(outcome == Moved::kFailed ? handle_->LastError() : EIO,
                       "write at LBA " + std::to_string(r.position));
    }
    return outcome;
  };
  // The fast pieces start a whole number of chunks into their block, so
  // the pattern repeated chunk after chunk lays the same bytes.
  auto writeFast = [&](const SurfacePiece& piece, int64_t moved, const uint8_t*) {
    if (moved != int64_t{piece.sectors} * sectorSize) return false;
    r.passes.back().bytes += static_cast<uint64_t>(moved);
    return true;
  };
  int32_t errors = 0;
  const bool goesOn = request_.fast ? RunBlocksFast(errors, write, writeFast, true, pattern)
                                    : RunBlocks(errors, write);
  r.passes.back().errors = errors;
  if (!goesOn) return false;
  // Data the device may still lose from a cache are not erased: a failed
  // flush is an error of this pass.
  if (!handle_->Flush()) {
    if (FailedCall() == BlockOutcome::kDiskLost) {
      return End(failure_ == TransferFailure::kDiskGone ? RunEnd::kDiskGone : RunEnd::kWriteRefused,
                 {handle_->LastError(), "flush after pass " + std::to_string(pass)});
    }
    ++r.passes.back().errors;
    NoteWriteFailure(handle_->LastError(), "flush after pass " + std::to_string(pass));
  }
  ErasePassResult& done = r.passes.back();
  done.seconds = SecondsBetween(passStart, Clock::now());
  done.ended = std::chrono::system_clock::now();
  done.done = true;
  feed_.Publish(r);
  return true;
}

// The first sector of count that differs from the pattern.
void Eraser::NoteMismatch(uint64_t sector, const uint8_t* read, const uint8_t* pattern,
                          int32_t count) {
  std::vector<uint64_t>& kept = result().verify.firstMismatches;
  if (kept.size() >= kMismatchesKept) return;
  const auto size = static_cast<size_t>(sectorSize_);
  for (int32_t s = 0; s < count; ++s) {
    if (!read || std::memcmp(read + s * size, pattern + s * size, size) != 0) {
      kept.push_back(sector + static_cast<uint64_t>(s));
      return;
    }
  }
}

// Reads every block back and compares it with the last pass's pattern; a
// block that differs or cannot be read is counted. Whether the run goes on.
bool Eraser::VerifyPass(const uint8_t* pattern, uint8_t* readBuffer) {
  if (feed_.StopRequested()) return End(RunEnd::kStopped);
  EraseResult& r = result();
  r.verify.started = true;
  r.verify.startedAt = std::chrono::system_clock::now();
  StartStep();
  feed_.Publish(r);
  if (feed_.StopRequested()) return End(RunEnd::kStopped);
  const int32_t sectorSize = sectorSize_;
  auto readBack = [&](int32_t count) {
    const Moved moved =
        Outcome(ReadSectorsMoved(handle_, count, sectorSize, readBuffer), count, sectorSize);
    if (moved != Moved::kWhole) {
      NoteMismatch(r.position, nullptr, pattern, count);
      return moved;
    }
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(sectorSize);
    if (std::memcmp(readBuffer, pattern, bytes) != 0) {
      NoteMismatch(r.position, readBuffer, pattern, count);
      return Moved::kPart;
    }
    r.verify.bytes += bytes;
    return Moved::kWhole;
  };
  auto readBackFast = [&](const SurfacePiece& piece, int64_t moved, const uint8_t* data) {
    const size_t bytes = static_cast<size_t>(piece.sectors) * static_cast<size_t>(sectorSize);
    if (moved != static_cast<int64_t>(bytes) || std::memcmp(data, pattern, bytes) != 0) return false;
    r.verify.bytes += bytes;
    return true;
  };
  if (!(request_.fast ? RunBlocksFast(r.verify.errors, readBack, readBackFast, false, pattern)
                      : RunBlocks(r.verify.errors, readBack)))
    return false;
  r.verify.done = true;
  return true;
}

RunOutcome<EraseResult> Eraser::Run() {
  AlignedBuffer pattern;
  AlignedBuffer readBuffer;
  const uint32_t sectorBytes = request_.drive.bytesPerSector;
  const size_t chunkBytes = static_cast<size_t>(kChunkSectors) * sectorBytes;
  // The fast pass writes pieces of whole chunks from one buffer.
  const size_t patternBytes =
      request_.fast ? static_cast<size_t>(FastPieceSectors(sectorBytes)) * sectorBytes : chunkBytes;
  if (Runnable()) {
    pattern = SectorBuffer(sectorBytes, patternBytes / sectorBytes);
    if (request_.verify) readBuffer = SectorBuffer(request_.drive.bytesPerSector, kChunkSectors);
  }
  if (!pattern.valid() || (request_.verify && !readBuffer.valid())) {
    End(RunEnd::kFailed, {EINVAL, "no erase of this disk can start"});
    return std::move(outcome_);
  }
  if (feed_.StopRequested()) {
    End(RunEnd::kStopped);
    return std::move(outcome_);
  }
  // The writing handle's last look at the disk, before any block is timed.
  if (!handle_->ReadyToWrite()) {
    End(RunEnd::kWriteRefused, {handle_->LastError(), "the disk is in use; nothing was written"});
    return std::move(outcome_);
  }
  // One generator for the whole run, started afresh in every worker, so
  // that a run repeats exactly.
  LcgGenerator random;
  const std::span<uint8_t> buffer(pattern.data(), chunkBytes);
  for (int32_t pass = request_.firstPass; pass <= result().lastPass; ++pass) {
    ErasePattern(request_.method, pass, buffer, random);
    for (size_t at = chunkBytes; at < patternBytes; at += chunkBytes)
      std::memcpy(pattern.data() + at, pattern.data(), chunkBytes);
    if (!WritePass(pass, buffer.data())) return std::move(outcome_);
  }
  if (request_.verify && !VerifyPass(buffer.data(), readBuffer.data())) return std::move(outcome_);
  result().finished = true;
  // Every pass went through, but a sector that could not be written may
  // still hold its old data: the erase failed.
  if (firstWriteFailure_) {
    End(RunEnd::kFailed, *firstWriteFailure_);
  } else {
    End(RunEnd::kCompleted);
  }
  return std::move(outcome_);
}

}  // namespace

RunOutcome<EraseResult> RunErase(const EraseRequest& request, RunFeed<EraseResult>& feed) {
  return Eraser(request, feed).Run();
}

}  // namespace kvx
