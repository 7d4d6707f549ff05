// The file benchmark's worker: for fifteen transfer sizes it writes, then
// reads, a test file of its own for a minimum time each, cycling over it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "jobs/job_state.h"
#include "jobs/progress_sink.h"

namespace kvx {

class TestFolder;

constexpr int kFileBenchSizes = 15;
constexpr int kFileSizeChoices = 15;
constexpr int kDefaultFileSizeIndex = 11;
constexpr int kMaxWriteDelaySeconds = 1000;
constexpr size_t kFileBenchBufferBytes = 8 * 1024 * 1024;
// A progress detail at or above this is a read result of size detail − kReadResult.
constexpr int kReadResult = 256;
// The code of the worker's last report; its results come with code 0. A
// result that crossed a stop request thus never passes for the answer.
constexpr int kFileBenchEnded = 1;
constexpr double kFileBenchMinimumSeconds = 2.0;
constexpr std::chrono::milliseconds kDelayStep{10};

// Why a run failed.
enum class FileBenchFailure {
  kNone,
  kIo,          // a create, preparation or transfer failed
  kNoSpace,     // the volume has no room for the test file; nothing was written
  kNoDirectIo,  // the filesystem cannot move the file past its cache
};

// One per page: the run's parameters, set before the worker starts, and
// its results, written by the worker before each report.
struct FileBenchJob {
  std::atomic<int> state{kStateIdle};
  std::string folder;  // the chosen volume's mount point
  int64_t fileSizeBytes = 0;
  int32_t delaySeconds = 0;
  double minimumSeconds = kFileBenchMinimumSeconds;  // per size and direction
  std::array<int64_t, kFileBenchSizes> readKBps{};   // 0 = none yet
  std::array<int64_t, kFileBenchSizes> writeKBps{};
  FileBenchFailure failure = FileBenchFailure::kNone;
  TestFolder* files = nullptr;
  ProgressSink progress;
  // One step of the delay after a write; tests replace the wait.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Bytes of transfer size k (0 to 14): 512 × 2^k.
constexpr int64_t FileBenchTransferBytes(int k) { return int64_t{512} << k; }
// Bytes of the test file for file-size index (0 to 14): 2^(index + 15).
constexpr int64_t FileBenchFileBytes(int index) { return int64_t{1} << (index + 15); }
// The file-size index to use for a stored one: out of range takes the default.
int ValidFileSizeIndex(int index);
// Bytes a run occupies on the volume: the file grows to the largest transfer.
int64_t FileBenchSpaceNeeded(int64_t fileSizeBytes);

// Zeros the results and the failure of a job before a run.
void ResetFileBenchResults(FileBenchJob& job);

// The worker. Ends with the state 3 (completed), 2 (stopped) or 4 (failed,
// failure says why) and the report (kFileBenchEnded, 0); after each
// measured size and direction it reports (0, k) for a write and
// (0, k + kReadResult) for a read. Its test file is gone on every way out.
// Returns the end state.
int FileBenchWorker(FileBenchJob* job);

}  // namespace kvx
