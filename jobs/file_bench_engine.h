// The file benchmark's worker: for fifteen transfer sizes it writes, then
// reads, a test file of its own for a minimum time each, cycling over it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "jobs/file_bench_result.h"
#include "jobs/run_feed.h"

namespace kvx {

class TestFolder;

constexpr int kFileSizeChoices = 15;
constexpr int kDefaultFileSizeIndex = 11;
constexpr int kMaxWriteDelaySeconds = 1000;
constexpr size_t kFileBenchBufferBytes = 8 * 1024 * 1024;
constexpr double kFileBenchMinimumSeconds = 2.0;
constexpr std::chrono::milliseconds kDelayStep{10};

struct FileBenchRequest {
  std::string folder;  // the chosen volume's mount point
  std::string model;   // copied into the result
  int64_t fileSizeBytes = 0;
  int32_t delaySeconds = 0;
  double minimumSeconds = kFileBenchMinimumSeconds;  // per size and direction
  TestFolder* files = nullptr;
  // One step of the delay after a write; tests replace the wait.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Bytes of the test file for file-size index (0 to 14): 2^(index + 15).
constexpr int64_t FileBenchFileBytes(int index) { return int64_t{1} << (index + 15); }
// The file-size index to use for a stored one: out of range takes the default.
int ValidFileSizeIndex(int index);
// The index of a file size in bytes, or -1 when it is none of the choices.
int FileSizeIndexOf(int64_t bytes);
// Bytes a run occupies on the volume: the file grows to the largest transfer.
int64_t FileBenchSpaceNeeded(int64_t fileSizeBytes);

// The run. Its snapshot is the result after each measured size and
// direction (write k, then read k). It ends completed, stopped, or failed
// with the result's failure and the errno and context of what failed; its
// test file is gone on every way out, before the outcome is returned.
RunOutcome<FileBenchResult> RunFileBench(const FileBenchRequest& request,
                                         RunFeed<FileBenchResult>& feed);

}  // namespace kvx
