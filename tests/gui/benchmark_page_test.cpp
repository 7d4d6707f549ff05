// The Benchmark page over an in-memory disk: the read-error box, the
// refusal of a disk too small, a run too short for a CPU sample, closing
// during a run, and the relayout.
#include "pages/benchmark_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <thread>

#include "pages/speed_graph.h"
#include "tests/fakes/fake_disk.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_rig.h"

namespace kvx {
namespace {

using test::BenchmarkPageRig;
using test::FakeDisk;

constexpr uint64_t kSectors = 200 * 64;  // 64 sectors, four 8 KB blocks, per sample

struct FakeDrive {
  // A slow drive takes a millisecond a transfer, so a run lasts seconds.
  explicit FakeDrive(bool slow = false, uint64_t sectors = kSectors)
      : fake(std::make_shared<FakeDisk>(sectors, 512)) {
    if (slow) {
      fake->onTransfer = [](const FakeDisk::Transfer&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
    }
    record.handle = fake;
    record.devicePath = "/dev/fake";
    record.model = "FAKE DISK";
    record.sectorCount = sectors;
    record.bytesPerSector = 512;
  }
  std::shared_ptr<FakeDisk> fake;
  DriveRecord record;
};

TEST(BenchmarkPage, ReadErrorShowsTheBoxAndEndsTheRunWithTheSamplesSoFar) {
  FakeDrive drive;
  drive.fake->FailReads(57 * 64 * 512, 58 * 64 * 512 - 1);
  BenchmarkPageRig rig(&drive.record);
  testing::internal::CaptureStderr();
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("读取错误！ \n测试中止。"));

  EXPECT_EQ(57u, rig.page.result().transfer.samples.size());
  const BenchmarkTexts& t = rig.page.texts();
  EXPECT_FALSE(t.minimum.empty());
  EXPECT_FALSE(t.maximum.empty());
  for (const std::string* skipped : {&t.average, &t.accessTime, &t.burstRate, &t.cpuUsage})
    EXPECT_EQ("", *skipped);
  EXPECT_EQ(1, rig.done);
  EXPECT_TRUE(rig.page.LastRunFailed());
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_TRUE(rig.page.readButton()->isEnabled());
  EXPECT_TRUE(rig.page.writeButton()->isEnabled());
}

// A disk with less than a block for each transfer-rate sample is refused
// before anything runs: the box names the size needed, the run ends as a
// failed one and the last run's results are gone.
TEST(BenchmarkPage, DiskTooSmallIsRefusedBeforeTheRun) {
  struct Case {
    const char* what;
    uint64_t sectors;
    int32_t blockSize;
    const char* message;
  } cases[] = {
      {"empty disk", 0, 16, "磁盘太小，无法测试！\n至少需要 1.6 MB。"},
      {"one sector short of 200 blocks", 200 * 16 - 1, 16, "至少需要 1.6 MB。"},
      {"Block Size 16384", 1000, 16384, "至少需要 1600.0 MB。"},
  };
  FakeDrive good;
  BenchmarkPageRig rig(&good.record);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  ASSERT_FALSE(rig.page.LastRunFailed());
  int runs = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDrive tiny(false, c.sectors);
    rig.settings.blockSize = c.blockSize;
    rig.page.SetDisk(&tiny.record);
    testing::internal::CaptureStderr();
    rig.page.startButton()->click();
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(c.message));
    EXPECT_EQ(++runs, rig.done) << "the main window hears of the end once";
    EXPECT_TRUE(rig.page.LastRunFailed());
    EXPECT_FALSE(rig.Running());
    EXPECT_TRUE(rig.GuardReleased());
    EXPECT_TRUE(rig.page.readButton()->isEnabled());
    EXPECT_TRUE(tiny.fake->transfers().empty());
    EXPECT_TRUE(rig.page.result().transfer.samples.empty());
    const BenchmarkTexts& t = rig.page.texts();
    for (const std::string* text : {&t.minimum, &t.maximum, &t.average, &t.accessTime,
                                    &t.burstRate, &t.cpuUsage})
      EXPECT_EQ("", *text);
  }
  QTest::qWait(50);
  EXPECT_EQ(runs, rig.done) << "nothing ends late";
}

// A transfer-rate phase shorter than the 300 ms sampling period still
// reports its CPU share, from the reading taken when the phase ends.
TEST(BenchmarkPage, RunShorterThanOneCpuPeriodReportsItsCpuShare) {
  FakeDrive drive;
  BenchmarkPageRig rig(&drive.record);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  const BenchmarkTexts& t = rig.page.texts();
  EXPECT_THAT(t.cpuUsage, testing::MatchesRegex("[0-9]+\\.[0-9]%"));
  EXPECT_FALSE(rig.page.LastRunFailed());
  for (const std::string* shown : {&t.minimum, &t.maximum, &t.average, &t.accessTime, &t.burstRate})
    EXPECT_FALSE(shown->empty());
  EXPECT_EQ(800u, rig.page.result().access.samples.size());
}

// The program's exit during a run: the worker, even one waiting for its
// report to be handled, is stopped and joined, nothing more is reported,
// and the governor the test switched is set back.
TEST(BenchmarkPage, CloseRunEndsARunningWorker) {
  FakeDrive drive(true);
  BenchmarkPageRig rig(&drive.record);
  test::GovernorTree sys;
  SetPowerSchemeRoot(sys.root());
  rig.page.startButton()->click();
  EXPECT_EQ("performance", sys.Governor());
  ASSERT_TRUE(test::WaitUntil([&] { return !rig.page.texts().minimum.empty(); }, 10000));
  // Not handling events for a while leaves the worker blocked in a report.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  rig.page.CloseRun();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(0, rig.done);
  // Only the drive and its record hold the disk now: the run's copy is gone.
  EXPECT_EQ(2, drive.fake.use_count());
  EXPECT_EQ("powersave", sys.Governor());
  QTest::qWait(50);
  EXPECT_EQ(0, rig.done);
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
}

TEST(BenchmarkPage, RelayoutGrowsTheChartAndMovesTheRightColumn) {
  BenchmarkPageRig rig(nullptr);
  CBenchmark& page = rig.page;
  const QRect chart = page.chart()->geometry();
  const QRect start = page.startButton()->geometry();
  const QRect write = page.writeButton()->geometry();
  page.resize = PageResizeState{600, 500, 40, 30};
  page.RelayoutControls();
  EXPECT_EQ(chart.adjusted(0, 0, 40, 30), page.chart()->geometry());
  EXPECT_EQ(start.translated(40, 0), page.startButton()->geometry());
  EXPECT_EQ(write.translated(40, 0), page.writeButton()->geometry());
  EXPECT_EQ(640, page.resize.baseWidth);
  EXPECT_EQ(530, page.resize.baseHeight);
  EXPECT_EQ(0, page.resize.growX);
  EXPECT_EQ(0, page.resize.growY);
}

}  // namespace
}  // namespace kvx
