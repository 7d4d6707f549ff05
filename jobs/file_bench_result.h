// What a File Benchmark run measured: for each of the fifteen transfer
// sizes the write and the read rate, with the run's volume and options.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kvx {

constexpr int kFileBenchSizes = 15;

// Bytes of transfer size k (0 to 14): 512 × 2^k.
constexpr int64_t FileBenchTransferBytes(int k) { return int64_t{512} << k; }

// One transfer size; a direction not measured (yet) has zero seconds.
struct FileBenchSize {
  int64_t bytes = 0;  // of each transfer
  double writeSeconds = 0;
  double writeBytesPerSecond = 0;
  double readSeconds = 0;
  double readBytesPerSecond = 0;
};

// Why a run failed.
enum class FileBenchFailure {
  kNone,
  kIo,          // a create, preparation or transfer failed
  kNoSpace,     // the volume has no room for the test file; nothing was written
  kNoDirectIo,  // the filesystem cannot move the file past its cache
};

struct FileBenchResult {
  std::string model;       // the disk the report's title names
  std::string mountPoint;  // the volume's mount point, the kernel's bytes
  int64_t fileSizeBytes = 0;
  int32_t delaySeconds = 0;     // the pause after each size's write
  double minimumSeconds = 0;    // each size and direction was measured for at least this
  std::array<FileBenchSize, kFileBenchSizes> sizes = [] {
    std::array<FileBenchSize, kFileBenchSizes> all{};
    for (int k = 0; k < kFileBenchSizes; ++k) all[k].bytes = FileBenchTransferBytes(k);
    return all;
  }();
  FileBenchFailure failure = FileBenchFailure::kNone;
};

// The whole KB/s of a rate, as the chart and the report show it.
inline int64_t KBps(double bytesPerSecond) { return static_cast<int64_t>(bytesPerSecond / 1024); }
// The fifteen write or read rates in KB/s (0 where none was measured).
inline std::array<int64_t, kFileBenchSizes> WriteKBps(const FileBenchResult& result) {
  std::array<int64_t, kFileBenchSizes> kbps{};
  for (int k = 0; k < kFileBenchSizes; ++k) kbps[k] = KBps(result.sizes[k].writeBytesPerSecond);
  return kbps;
}
inline std::array<int64_t, kFileBenchSizes> ReadKBps(const FileBenchResult& result) {
  std::array<int64_t, kFileBenchSizes> kbps{};
  for (int k = 0; k < kFileBenchSizes; ++k) kbps[k] = KBps(result.sizes[k].readBytesPerSecond);
  return kbps;
}

}  // namespace kvx
