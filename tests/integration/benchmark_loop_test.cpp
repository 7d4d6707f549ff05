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

// Fills the record from the device as the disk enumeration would.
bool UseDevice(BenchmarkContext& context, std::shared_ptr<DiskHandle> handle) {
  DeviceProperties properties;
  if (!handle || !handle->QueryProperties(properties) || properties.logicalBlockSize == 0)
    return false;
  context.disk.handle = std::move(handle);
  context.disk.bytesPerSector = properties.logicalBlockSize;
  context.disk.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  context.testTime = 0.125;
  context.blockSize = 128;
  return true;
}

// Runs a worker on its own thread as the page does; its result.
int RunPhase(int (*worker)(BenchmarkContext*), BenchmarkContext& context) {
  int result = -1;
  StartWorkerThread([&] { result = worker(&context); }).join();
  return result;
}

TEST(BenchmarkLoopTest, AllPhasesCompleteWithinTheDevice) {
  for (uint32_t sectorSize : {512u, 4096u}) {
    SCOPED_TRACE(sectorSize);
    KVX_ATTACH_LOOP(loop, 64 * kMiB, sectorSize);
    auto recorder = std::make_shared<BoundsRecorder>(OpenBlockDevice(loop.device(), false));
    BenchmarkContext context;
    context.mode = kModeRead;
    ASSERT_TRUE(UseDevice(context, recorder));
    ASSERT_EQ(sectorSize, context.disk.bytesPerSector);
    std::vector<int> endStates;
    context.progress = [&](int, int) {
      if (context.state != kStateRunning) endStates.push_back(context.state);
    };

    EXPECT_EQ(1, RunPhase(TransferRateWorker, context));
    EXPECT_EQ(1, RunPhase(AccessTimeWorker, context));
    EXPECT_EQ(1, RunPhase(BurstRateWorker, context));

    EXPECT_EQ(std::vector<int>(3, kStateCompleted), endStates);
    EXPECT_EQ(kRateSamples, context.rateCount);
    EXPECT_GT(*std::min_element(context.rates.begin(), context.rates.end()), 0);
    EXPECT_GT(AverageTransferRate(context), 0);
    EXPECT_EQ(kAccessSamples, context.accessCount);
    EXPECT_GT(AverageAccessTime(context), 0.0);
    EXPECT_GT(context.burstRate, 0);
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
  BenchmarkContext context;
  context.mode = kModeWrite;
  ASSERT_TRUE(UseDevice(context, OpenBlockDevice(loop.device(), true)));
  EXPECT_EQ(1, RunPhase(TransferRateWorker, context));
  EXPECT_EQ(kStateCompleted, context.state.load());
  EXPECT_GT(*std::min_element(context.rates.begin(), context.rates.end()), 0);
  context.disk.handle.reset();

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
