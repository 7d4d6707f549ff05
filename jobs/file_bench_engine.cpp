#include "jobs/file_bench_engine.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "disk/stopwatch.h"
#include "platform/aligned_buffer.h"
#include "platform/test_file.h"

namespace kvx {

namespace {

constexpr int64_t kPreparePieceBytes = 1024 * 1024;

enum class Direction { kWrite, kRead };

// The transfer buffer on the boundary the file's direct I/O needs.
class TransferBuffer {
 public:
  explicit TransferBuffer(size_t alignment)
      : storage_(kFileBenchBufferBytes + alignment), alignment_(alignment) {}
  bool valid() const { return storage_.valid(); }
  uint8_t* data() const {
    const auto address = reinterpret_cast<uintptr_t>(storage_.data());
    return storage_.data() + (alignment_ - address % alignment_) % alignment_;
  }

 private:
  AlignedBuffer storage_;  // zero-filled, so it also prepares the file
  size_t alignment_;
};

// A run in progress: what it measured and, once it ends, how.
class Bench {
 public:
  Bench(const FileBenchRequest& request, RunFeed<FileBenchResult>& feed)
      : request_(request), feed_(feed) {
    auto& r = outcome_.result;
    r.model = request.model;
    r.mountPoint = request.folder;
    r.fileSizeBytes = request.fileSizeBytes;
    r.delaySeconds = request.delaySeconds;
    r.minimumSeconds = request.minimumSeconds;
  }

  RunOutcome<FileBenchResult> Run() {
    outcome_.end = Measured();
    if (outcome_.end == RunEnd::kFailed && outcome_.result.failure == FileBenchFailure::kNone)
      outcome_.result.failure = FileBenchFailure::kIo;
    return std::move(outcome_);
  }

 private:
  // The run up to its end; the test file is gone when it returns.
  RunEnd Measured() {
    if (feed_.StopRequested()) return RunEnd::kStopped;
    if (request_.fileSizeBytes <= 0 || !request_.files) return Fail(EINVAL, "no file size or folder");
    // Nothing is created on a volume without room for the whole run.
    const int64_t free = request_.files->FreeBytes(request_.folder);
    const int64_t needed = FileBenchSpaceNeeded(request_.fileSizeBytes);
    if (free < needed) {
      outcome_.result.failure = FileBenchFailure::kNoSpace;
      return Fail(ENOSPC, "room for the test file on " + request_.folder + ": " +
                              (free < 0 ? "unknown" : std::to_string(free)) + " bytes free, " +
                              std::to_string(needed) + " needed");
    }
    TestFileRefusal refusal = TestFileRefusal::kNone;
    const std::unique_ptr<TestFile> file = request_.files->CreateExclusive(request_.folder, refusal);
    if (!file) {
      if (refusal == TestFileRefusal::kNoDirectIo) {
        outcome_.result.failure = FileBenchFailure::kNoDirectIo;
        return Fail(EINVAL, "direct I/O on " + request_.folder);
      }
      return Fail(errno, "create a test file in " + request_.folder);
    }
    const TransferBuffer buffer(std::max<size_t>(file->Alignment(), 1));
    if (!buffer.valid()) return Fail(ENOMEM, "transfer buffer");
    RunEnd end = Prepare(*file, buffer.data());
    StopwatchInit();
    for (int k = 0; k < kFileBenchSizes && end == RunEnd::kCompleted; ++k) {
      end = Measure(*file, buffer.data(), k, Direction::kWrite);
      if (end == RunEnd::kCompleted && request_.delaySeconds > 0) end = Delay();
      if (end == RunEnd::kCompleted) end = Measure(*file, buffer.data(), k, Direction::kRead);
    }
    return end;
  }

  RunEnd Fail(int errnum, std::string context) {
    outcome_.error = {errnum, std::move(context)};
    return RunEnd::kFailed;
  }

  // A transfer that moved less than asked: its rest never moved.
  RunEnd FailTransfer(const TestFile& file, Direction direction, int64_t moved, int64_t length,
                      int64_t offset) {
    const int errnum = moved < 0 ? errno : 0;
    std::string what = direction == Direction::kWrite ? "write" : "read";
    if (moved >= 0) what = "short " + what + " (" + std::to_string(moved) + " of " + std::to_string(length) + " bytes)";
    return Fail(errnum, what + " at offset " + std::to_string(offset) + " of " + file.Path());
  }

  // Writes the whole file once, so that every read finds data the run wrote.
  RunEnd Prepare(TestFile& file, const uint8_t* zeros) {
    const int64_t piece = std::min(request_.fileSizeBytes, kPreparePieceBytes);
    for (int64_t offset = 0; offset < request_.fileSizeBytes; offset += piece) {
      const int64_t moved = file.WriteAt(zeros, static_cast<size_t>(piece), offset);
      if (moved != piece) return FailTransfer(file, Direction::kWrite, moved, piece, offset);
      if (feed_.StopRequested()) return RunEnd::kStopped;
    }
    return RunEnd::kCompleted;
  }

  // Moves transfers of size k in one direction for the minimum time and
  // passes the result on.
  RunEnd Measure(TestFile& file, uint8_t* buffer, int k, Direction direction) {
    const int64_t length = FileBenchTransferBytes(k);
    const int64_t perRound = std::max<int64_t>(1, request_.fileSizeBytes / length);
    int64_t bytes = 0;
    int64_t transfer = 0;
    double elapsed = 0;
    StopwatchStart();
    do {
      const int64_t offset = transfer % perRound * length;
      const int64_t moved = direction == Direction::kWrite
                                ? file.WriteAt(buffer, static_cast<size_t>(length), offset)
                                : file.ReadAt(buffer, static_cast<size_t>(length), offset);
      elapsed = StopwatchElapsed();
      if (moved != length) return FailTransfer(file, direction, moved, length, offset);
      bytes += length;
      ++transfer;
      if (feed_.StopRequested()) return RunEnd::kStopped;
    } while (elapsed < request_.minimumSeconds);
    FileBenchSize& size = outcome_.result.sizes[k];
    const double rate = elapsed > 0 ? bytes / elapsed : 0;
    (direction == Direction::kWrite ? size.writeSeconds : size.readSeconds) = elapsed;
    (direction == Direction::kWrite ? size.writeBytesPerSecond : size.readBytesPerSecond) = rate;
    feed_.Publish(outcome_.result);
    return RunEnd::kCompleted;
  }

  // The pause after a write, in steps that each look for a stop.
  RunEnd Delay() {
    const int64_t steps = int64_t{request_.delaySeconds} * 1000 / kDelayStep.count();
    for (int64_t step = 0; step < steps; ++step) {
      if (request_.sleep) {
        request_.sleep(kDelayStep);
      } else {
        std::this_thread::sleep_for(kDelayStep);
      }
      if (feed_.StopRequested()) return RunEnd::kStopped;
    }
    return RunEnd::kCompleted;
  }

  const FileBenchRequest& request_;
  RunFeed<FileBenchResult>& feed_;
  RunOutcome<FileBenchResult> outcome_;
};

}  // namespace

int ValidFileSizeIndex(int index) {
  return index >= 0 && index < kFileSizeChoices ? index : kDefaultFileSizeIndex;
}

int FileSizeIndexOf(int64_t bytes) {
  for (int index = 0; index < kFileSizeChoices; ++index)
    if (FileBenchFileBytes(index) == bytes) return index;
  return -1;
}

int64_t FileBenchSpaceNeeded(int64_t fileSizeBytes) {
  return std::max<int64_t>(fileSizeBytes, FileBenchTransferBytes(kFileBenchSizes - 1));
}

RunOutcome<FileBenchResult> RunFileBench(const FileBenchRequest& request,
                                         RunFeed<FileBenchResult>& feed) {
  return Bench(request, feed).Run();
}

}  // namespace kvx
