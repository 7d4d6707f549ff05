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
  BlockOutcome RunBlock(int32_t i, Transfer transfer);
  template <typename Transfer>
  bool RunBlocks(int32_t& failures, Transfer transfer);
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

// Runs block i through transfer(count) in chunks of kChunkSectors, the
// last one taking what is left, polling for a stop after each; the first
// transfer that fails ends the block. The block is sought once: every
// transfer before the current one moved all it was asked to, so the file
// pointer stands at the chunk.
template <typename Transfer>
BlockOutcome Eraser::RunBlock(int32_t i, Transfer transfer) {
  EraseResult& r = result();
  const uint64_t start = BlockStart(layout_, i);
  const uint64_t end = start + BlockLength(layout_, i);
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
template <typename Transfer>
bool Eraser::RunBlocks(int32_t& failures, Transfer transfer) {
  EraseResult& r = result();
  for (int32_t i = 0; i < layout_.blockCount; ++i) {
    const BlockOutcome outcome = RunBlock(i, transfer);
    if (outcome == BlockOutcome::kStopped) return End(RunEnd::kStopped);
    if (outcome == BlockOutcome::kDiskLost) {
      return End(failure_ == TransferFailure::kDiskGone ? RunEnd::kDiskGone
                                                        : RunEnd::kWriteRefused,
                 {handle_->LastError(), "at LBA " + std::to_string(r.position)});
    }
    if (outcome == BlockOutcome::kFailed) ++failures;
    r.blocks[static_cast<size_t>(i)] =
        static_cast<int8_t>(outcome == BlockOutcome::kFailed ? kBlockDamaged : kBlockGood);
    ++r.blocksDone;
    r.seconds = SecondsBetween(runStart_, Clock::now());
    feed_.Offer(r);
  }
  return true;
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
  int32_t errors = 0;
  const bool goesOn = RunBlocks(errors, write);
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
  if (!RunBlocks(r.verify.errors, readBack)) return false;
  r.verify.done = true;
  return true;
}

RunOutcome<EraseResult> Eraser::Run() {
  AlignedBuffer pattern;
  AlignedBuffer readBuffer;
  if (Runnable()) {
    pattern = SectorBuffer(request_.drive.bytesPerSector, kChunkSectors);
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
  const std::span<uint8_t> buffer(pattern.data(),
                                  static_cast<size_t>(kChunkSectors) * request_.drive.bytesPerSector);
  for (int32_t pass = request_.firstPass; pass <= result().lastPass; ++pass) {
    ErasePattern(request_.method, pass, buffer, random);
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
