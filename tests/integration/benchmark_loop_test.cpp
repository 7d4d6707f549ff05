// The three benchmark phases on real loop devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "jobs/benchmark_engine.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Passes everything to the device and remembers the furthest byte any
// transfer asked for.
class BoundsRecorder : public DiskHandle {
 public:
  explicit BoundsRecorder(std::shared_ptr<DiskHandle> device) : device_(std::move(device)) {}

  int64_t furthestEnd = 0;
  int64_t lowestOffset = INT64_MAX;

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override {
    position_ = offset;
    return device_->Seek(offset);
  }
  int64_t Read(void* buffer, size_t length) override {
    return Note(device_->Read(buffer, length), length);
  }
  int64_t Write(const void* buffer, size_t length) override {
    return Note(device_->Write(buffer, length), length);
  }
  bool AcceptsScsiCommands() override { return device_->AcceptsScsiCommands(); }
  bool ScsiCommand(ScsiRequest& request) override { return device_->ScsiCommand(request); }
  bool QueryProperties(DeviceProperties& out) override { return device_->QueryProperties(out); }
  int LastError() const override { return device_->LastError(); }

 private:
  int64_t Note(int64_t moved, size_t length) {
    lowestOffset = std::min(lowestOffset, position_);
    furthestEnd = std::max(furthestEnd, position_ + static_cast<int64_t>(length));
    if (moved > 0) position_ += moved;
    return moved;
  }

  std::shared_ptr<DiskHandle> device_;
  int64_t position_ = 0;
};

// Fills the request from the device as the disk enumeration would.
bool UseDevice(BenchmarkRequest& request, std::shared_ptr<DiskHandle> handle) {
  DeviceProperties properties;
  if (!handle || !handle->QueryProperties(properties) || properties.logicalBlockSize == 0)
    return false;
  request.disk.handle = std::move(handle);
  request.disk.bytesPerSector = properties.logicalBlockSize;
  request.disk.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  request.sampleSeconds = 0.125;
  request.blockSize = 128;
  return true;
}

// Runs the benchmark on its own thread as the page does; its outcome.
RunOutcome<BenchmarkResult> RunOnWorker(const BenchmarkRequest& request) {
  RunOutcome<BenchmarkResult> outcome;
  std::stop_source stop;
  StartWorkerThread([&] {
    BenchmarkFeed feed(stop.get_token(), nullptr);
    outcome = RunBenchmark(request, feed);
  }).join();
  return outcome;
}

TEST(BenchmarkLoopTest, AllPhasesCompleteWithinTheDevice) {
  for (uint32_t sectorSize : {512u, 4096u}) {
    SCOPED_TRACE(sectorSize);
    KVX_ATTACH_LOOP(loop, 64 * kMiB, sectorSize);
    auto recorder = std::make_shared<BoundsRecorder>(OpenBlockDevice(loop.device(), false));
    BenchmarkRequest request;
    request.mode = kModeRead;
    ASSERT_TRUE(UseDevice(request, recorder));
    ASSERT_EQ(sectorSize, request.disk.bytesPerSector);

    const RunOutcome<BenchmarkResult> outcome = RunOnWorker(request);
    const BenchmarkResult& r = outcome.result;
    EXPECT_EQ(RunEnd::kCompleted, outcome.end);
    ASSERT_EQ(static_cast<size_t>(kRateSamples), r.transfer.samples.size());
    for (const RateSample& s : r.transfer.samples) EXPECT_GT(s.bytesPerSecond, 0);
    EXPECT_GT(r.transfer.averageBytesPerSecond, 0);
    EXPECT_EQ(static_cast<size_t>(kAccessSamples), r.access.samples.size());
    EXPECT_GT(r.access.averageMicroseconds, 0.0);
    EXPECT_GT(r.burstBytesPerSecond, 0);
    EXPECT_GE(recorder->lowestOffset, 0);
    EXPECT_LE(recorder->furthestEnd, static_cast<int64_t>(64 * kMiB));
  }
}

TEST(BenchmarkLoopTest, WriteTestZeroesBehindSectorZero) {
  KVX_ATTACH_LOOP(loop, 16 * kMiB);
  {
    std::ofstream image(loop.image(), std::ios::binary);
    const std::vector<char> pattern(16 * kMiB, 0x5A);
    image.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
  }
  BenchmarkRequest request;
  request.mode = kModeWrite;
  ASSERT_TRUE(UseDevice(request, OpenBlockDevice(loop.device(), true)));
  BenchmarkResult result;
  RunError error;
  RunEnd end = RunEnd::kFailed;
  StartWorkerThread([&] {
    BenchmarkFeed feed(std::stop_token(), nullptr);
    end = MeasureTransferRate(request, feed, result, error);
  }).join();
  EXPECT_EQ(RunEnd::kCompleted, end);
  for (const RateSample& s : result.transfer.samples) EXPECT_GT(s.bytesPerSecond, 0);
  request.disk.handle.reset();

  std::ifstream image(loop.image(), std::ios::binary);
  const std::vector<char> content((std::istreambuf_iterator<char>(image)), {});
  ASSERT_EQ(16 * kMiB, content.size());
  EXPECT_TRUE(std::all_of(content.begin(), content.begin() + 512, [](char b) { return b == 0x5A; }))
      << "sector 0 is only read";
  // 32768 sectors make segments of 163, room for one 128-sector block: the
  // first sample writes sectors 1 to 128, the second starts by zeroing 162.
  EXPECT_TRUE(std::all_of(content.begin() + 512, content.begin() + 129 * 512,
                          [](char b) { return b == 0; }));
  EXPECT_EQ(0x5A, content[129 * 512]);
}

}  // namespace
}  // namespace kvx
