// The monitor against the kernel's own counters of a loop device under a
// known dd load.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "jobs/disk_monitor.h"
#include "platform/disk_stats.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr int kChunks = 8;
constexpr int kChunkMiB = 24;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// dd in chunks with pauses, so that the load spans several seconds.
std::string ChunkedDd(const std::string& device, bool write) {
  std::string script = "for i in $(seq 0 " + std::to_string(kChunks - 1) + "); do ";
  const std::string count = " bs=1M count=" + std::to_string(kChunkMiB);
  if (write) {
    script += "dd if=/dev/zero of=" + device + count + " seek=$((i*" + std::to_string(kChunkMiB) +
              ")) oflag=direct conv=notrunc";
  } else {
    script += "dd if=" + device + " of=/dev/null" + count + " skip=$((i*" +
              std::to_string(kChunkMiB) + ")) iflag=direct";
  }
  return script + " status=none || exit 1; sleep 0.4; done";
}

// Samples once a second on a steady grid while the load runs, and one
// second after it.
void SampleDuring(DiskMonitor& monitor, const std::string& load, int& samples) {
  auto done = std::async(std::launch::async, [&] { return test::RunCommand(load); });
  auto next = std::chrono::steady_clock::now();
  bool finished = false;
  for (int extra = 0; extra < 2;) {
    next += std::chrono::seconds(1);
    std::this_thread::sleep_until(next);
    if (monitor.Tick(NowNs()) == SampleResult::kSample) ++samples;
    if (!finished) finished = done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (finished) ++extra;
  }
  ASSERT_TRUE(done.get());
}

TEST(DiskMonitorLoopTest, SamplesAddUpToTheBytesDdMoved) {
  KVX_ATTACH_LOOP(loop, 256 * kMiB);
  const std::string name = DiskStatsName(loop.device(), "/sys");
  ASSERT_FALSE(name.empty());
  const int64_t bytes = static_cast<int64_t>(kChunks) * kChunkMiB * kMiB;
  for (const bool write : {true, false}) {
    SCOPED_TRACE(write ? "write" : "read");
    // Reads of what was just written would come from nowhere else but the
    // device: direct I/O passes the page cache.
    DiskMonitor monitor;
    ASSERT_TRUE(monitor.Reset(name, false, NowNs()));
    int samples = 0;
    SampleDuring(monitor, ChunkedDd(loop.device(), write), samples);
    ASSERT_GE(samples, 3);
    const IoHistory& history = monitor.history();
    int64_t sum = 0;
    for (int i = 0; i < history.ringIndex; ++i) sum += write ? history.writeRate[i] : history.readRate[i];
    EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(sum), bytes * 0.05);
    const int64_t peak = write ? history.writePeak : history.readPeak;
    EXPECT_GE(peak, sum / history.ringIndex);
    EXPECT_GT(peak, 0);
  }
}

}  // namespace
}  // namespace kvx
