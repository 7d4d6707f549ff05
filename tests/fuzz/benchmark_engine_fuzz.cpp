// The three benchmark phases on a disk whose record claims any capacity
// and sector size (what READ CAPACITY may answer) and any block size the
// settings allow, on a clock that moves as the fuzzer says; then the
// page's result texts and report.
//
// Input: sectorCount (8 bytes), bytesPerSector (4), the block size as a
// power of two (1 byte, taken modulo 15), flags (1: bit 0 write mode; bits
// 1 to 3 run the transfer-rate, access-time and burst phases; bit 4 the
// disk is as large as the record says, else it ends after 64 KB), "TR Time"
// in milliseconds less one (2), the snapshot after which the page asks
// for a stop (2, 0 never), the byte offset whose reads and writes fail
// (8, 0 none); then one byte per transfer: how far the clock moves during
// it, in 64ths of the sample time. When they run out each transfer takes a
// whole sample time.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_report.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace kvx {
namespace {

// The fake disk, and a broken promise where the engine seeks before its start.
// Nothing looks at what it reads, so its blocks of up to 1 GB cost nothing.
class CheckedDisk : public test::FakeDisk {
 public:
  CheckedDisk() : FakeDisk(128, 512) { SkipSparseFill(); }
  int64_t Seek(int64_t offset) override {
    fuzz::Require(offset >= 0, "the engine never seeks before the start of the disk");
    return FakeDisk::Seek(offset);
  }
};

}  // namespace
}  // namespace kvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using fuzz::Require;
  fuzz::FuzzInput in(data, size);
  test::ScopedFakeClock clock;
  auto disk = std::make_shared<CheckedDisk>();
  BenchmarkRequest request;
  request.disk.handle = disk;
  request.disk.sectorCount = in.Take<uint64_t>();
  request.disk.bytesPerSector = in.Take<uint32_t>();
  request.blockSize = 1 << (in.Take<uint8_t>() % 15);
  const uint8_t flags = in.Take<uint8_t>();
  if (flags & 16) {
    const unsigned __int128 bytes =
        static_cast<unsigned __int128>(request.disk.sectorCount) * request.disk.bytesPerSector;
    // A device ends within the 63 bits of a file offset, whatever it claims.
    const auto sectors = std::min<unsigned __int128>(bytes, INT64_MAX) / 512;
    disk->SetSparseSize(static_cast<uint64_t>(sectors));
  }
  request.mode = (flags & 1) ? kModeWrite : kModeRead;
  const int64_t sampleNs = (int64_t{in.Take<uint16_t>()} + 1) * 1000000;
  request.sampleSeconds = static_cast<double>(sampleNs) * 1e-9;
  const uint16_t stopAfter = in.Take<uint16_t>();
  if (const uint64_t failing = in.Take<uint64_t>(); failing != 0) {
    const auto first = static_cast<int64_t>(failing >> 1);
    disk->FailReads(first, first);
    disk->FailWrites(first, first);
  }
  disk->onTransfer = [&](const test::FakeDisk::Transfer&) {
    clock.AdvanceNanoseconds(in.empty() ? sampleNs : in.Take<uint8_t>() * sampleNs / 64);
  };
  std::stop_source stop;
  int messages = 0;
  BenchmarkFeed feed(
      stop.get_token(),
      [&](const BenchmarkResult&) {
        if (++messages == stopAfter) stop.request_stop();
      },
      std::chrono::steady_clock::duration::zero());

  BenchmarkResult result;
  result.mode = request.mode;
  RunError error;
  if (flags & 2) {
    const bool done = MeasureTransferRate(request, feed, result, error) == RunEnd::kCompleted;
    const auto& samples = result.transfer.samples;
    Require(samples.size() <= kRateSamples, "at most 200 transfer-rate samples");
    Require(!done || samples.size() == kRateSamples, "a completed phase has every sample");
    for (const RateSample& s : samples) {
      Require(s.bytesPerSecond >= 0 && std::isfinite(s.bytesPerSecond),
              "a transfer rate is finite and never negative");
      Require(s.percent >= 0 && s.percent <= 100, "a sample lies on the disk");
    }
  }
  if (flags & 4) {
    const bool done = MeasureAccessTime(request, feed, result, error) == RunEnd::kCompleted;
    const auto& samples = result.access.samples;
    Require(samples.size() <= kAccessSamples, "at most 800 access samples");
    Require(!done || samples.size() == kAccessSamples, "a completed phase has every sample");
    for (const AccessSample& s : samples)
      Require(s.distanceSectors <= request.disk.sectorCount, "a seek spans at most the whole disk");
  }
  if (flags & 8) MeasureBurstRate(request, feed, result, error);
  TextReport(result);
  return 0;
}
