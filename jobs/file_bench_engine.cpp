#include "jobs/file_bench_engine.h"

#include <algorithm>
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

bool StopRequested(const FileBenchJob& job) { return job.state.load() == kStateStopRequested; }

void Report(const FileBenchJob& job, int detail, int code = 0) {
  if (job.progress) job.progress(code, detail);
}

// Writes the whole file once, so that every read finds data the run wrote.
int PrepareFile(const FileBenchJob& job, TestFile& file, const uint8_t* zeros) {
  const int64_t piece = std::min(job.fileSizeBytes, kPreparePieceBytes);
  for (int64_t offset = 0; offset < job.fileSizeBytes; offset += piece) {
    if (file.WriteAt(zeros, static_cast<size_t>(piece), offset) != piece) return kStateFailed;
    if (StopRequested(job)) return kStateStopRequested;
  }
  return kStateRunning;
}

// Moves transfers of size k in one direction for the minimum time; the
// result goes into the job. kStateRunning to go on, or the end state.
int Measure(FileBenchJob& job, TestFile& file, uint8_t* buffer, int k, Direction direction) {
  const int64_t length = FileBenchTransferBytes(k);
  const int64_t perRound = std::max<int64_t>(1, job.fileSizeBytes / length);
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
    // A short transfer counts as a failed one: its rest never moved.
    if (moved != length) return kStateFailed;
    bytes += length;
    ++transfer;
    if (StopRequested(job)) return kStateStopRequested;
  } while (elapsed < job.minimumSeconds);
  const int64_t rate = elapsed > 0 ? static_cast<int64_t>(bytes / elapsed / 1024) : 0;
  (direction == Direction::kWrite ? job.writeKBps : job.readKBps)[k] = rate;
  return kStateRunning;
}

// The pause after a write, in steps that each look for a stop.
int Delay(const FileBenchJob& job) {
  const int64_t steps = int64_t{job.delaySeconds} * 1000 / kDelayStep.count();
  for (int64_t step = 0; step < steps; ++step) {
    if (job.sleep) {
      job.sleep(kDelayStep);
    } else {
      std::this_thread::sleep_for(kDelayStep);
    }
    if (StopRequested(job)) return kStateStopRequested;
  }
  return kStateRunning;
}

// The run up to its end state; the test file is gone when it returns.
int Run(FileBenchJob& job) {
  if (job.fileSizeBytes <= 0 || !job.files) {
    job.failure = FileBenchFailure::kIo;
    return kStateFailed;
  }
  // Nothing is created on a volume without room for the whole run.
  if (job.files->FreeBytes(job.folder) < FileBenchSpaceNeeded(job.fileSizeBytes)) {
    job.failure = FileBenchFailure::kNoSpace;
    return kStateFailed;
  }
  TestFileRefusal refusal = TestFileRefusal::kNone;
  const std::unique_ptr<TestFile> file = job.files->CreateExclusive(job.folder, refusal);
  if (!file) {
    job.failure = refusal == TestFileRefusal::kNoDirectIo ? FileBenchFailure::kNoDirectIo
                                                           : FileBenchFailure::kIo;
    return kStateFailed;
  }
  const TransferBuffer buffer(std::max<size_t>(file->Alignment(), 1));
  int state = buffer.valid() ? PrepareFile(job, *file, buffer.data()) : kStateFailed;
  StopwatchInit();
  for (int k = 0; k < kFileBenchSizes && state == kStateRunning; ++k) {
    state = Measure(job, *file, buffer.data(), k, Direction::kWrite);
    if (state != kStateRunning) break;
    Report(job, k);
    if (job.delaySeconds > 0) state = Delay(job);
    if (state != kStateRunning) break;
    state = Measure(job, *file, buffer.data(), k, Direction::kRead);
    if (state == kStateRunning) Report(job, k + kReadResult);
  }
  if (state == kStateFailed) job.failure = FileBenchFailure::kIo;
  return state == kStateRunning ? kStateCompleted : state;
}

}  // namespace

int ValidFileSizeIndex(int index) {
  return index >= 0 && index < kFileSizeChoices ? index : kDefaultFileSizeIndex;
}

int64_t FileBenchSpaceNeeded(int64_t fileSizeBytes) {
  return std::max<int64_t>(fileSizeBytes, FileBenchTransferBytes(kFileBenchSizes - 1));
}

void ResetFileBenchResults(FileBenchJob& job) {
  job.readKBps.fill(0);
  job.writeKBps.fill(0);
  job.failure = FileBenchFailure::kNone;
}

int FileBenchWorker(FileBenchJob* job) {
  // A stop asked for before the worker began stays asked for.
  int idle = kStateIdle;
  job->state.compare_exchange_strong(idle, kStateRunning);
  const int end = job->state.load() == kStateStopRequested ? kStateStopRequested : Run(*job);
  job->state = end;
  Report(*job, 0, kFileBenchEnded);
  return end;
}

}  // namespace kvx
