// The Benchmark tab driven through its buttons on real loop devices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "ui/qt_colorref.h"
#include "disk/disk_enumeration.h"
#include "pages/speed_graph.h"
#include "pages/write_warning_dialog.h"
#include "jobs/write_warning_text.h"
#include "platform/linux_disk_system.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::BenchmarkPageRig;
using test::CountPixels;
using test::LoopDisks;
using test::OnNextDialog;
using test::SaveScreenshot;

// 40,000 sectors: not a divisor of 65536, so the access positions
// (multiples of 65536 sectors reduced by the capacity) spread over the disk.
constexpr uint64_t kDiskBytes = 40000 * 512;
constexpr int kSector = 512;

// Passes everything to the device; single-sector reads take sectorDelayMs
// more, so the access phase lasts long enough to be stopped, and the reads
// of two workers at once are counted.
class SlowSectorReads : public DiskHandle {
 public:
  explicit SlowSectorReads(std::shared_ptr<DiskHandle> device) : device_(std::move(device)) {}

  std::atomic<int> sectorDelayMs{2};
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override { return device_->Seek(offset); }
  int64_t Read(void* buffer, size_t length) override {
    const int now = ++inFlight;
    if (now > mostInFlight) mostInFlight = now;
    if (length == kSector) std::this_thread::sleep_for(std::chrono::milliseconds(sectorDelayMs));
    const int64_t moved = device_->Read(buffer, length);
    --inFlight;
    return moved;
  }
  int64_t Write(const void* buffer, size_t length) override { return device_->Write(buffer, length); }
  bool AcceptsScsiCommands() override { return device_->AcceptsScsiCommands(); }
  bool ScsiCommand(ScsiRequest& request) override { return device_->ScsiCommand(request); }
  bool QueryProperties(DeviceProperties& out) override { return device_->QueryProperties(out); }
  int LastError() const override { return device_->LastError(); }

 private:
  std::shared_ptr<DiskHandle> device_;
};

double Megabytes(const std::string& text) { return std::stod(text); }

QImage ChartPicture(CBenchmark& page) {
  return page.chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
QImage PagePicture(CBenchmark& page) { return page.grab().toImage(); }

// The report as it must stand, byte for byte, for the page's texts.
std::string ExpectedReport(const std::string& model, const char* modeLine, const BenchmarkTexts& t) {
  return "Korvex Pro: " + model + " 基准\r\n\r\n" + modeLine + "\r\n" +
         "最低传输速率          ：" + t.minimum + "\r\n" +
         "最高传输速率          ：" + t.maximum + "\r\n" +
         "平均传输速率          ：" + t.average + "\r\n" +
         "存取时间              : " + t.accessTime + "\r\n" +
         "突发传输速率          ：" + t.burstRate + "\r\n" +
         "CPU 占用率            ：" + t.cpuUsage + "\r\n";
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void FillImage(const test::LoopDevice& loop, char pattern) {
  std::ofstream(loop.image(), std::ios::binary | std::ios::in | std::ios::out)
      << std::string(kDiskBytes, pattern);
  // Nothing the kernel read at attach time may hide the new content.
  test::RunCommand("blockdev --flushbufs " + loop.device());
}

TEST(BenchmarkPageLoop, FullReadRunShowsOrderedResultsAndItsReport) {
  KVX_ATTACH_LOOP(loop, kDiskBytes);
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  BenchmarkPageRig rig(&disk, &disks.system);
  rig.page.show();
  EXPECT_TRUE(SaveScreenshot(PagePicture(rig.page), QStringLiteral("benchmark_page_before")));

  rig.page.startButton()->click();
  EXPECT_TRUE(rig.Running());
  EXPECT_TRUE(rig.page.startButton()->isEnabled());
  EXPECT_FALSE(rig.page.readButton()->isEnabled());
  EXPECT_FALSE(rig.page.writeButton()->isEnabled());
  EXPECT_TRUE(rig.GuardHolds());
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_TRUE(rig.page.readButton()->isEnabled());

  const BenchmarkResult& run = rig.page.result();
  EXPECT_EQ(200u, run.transfer.samples.size());
  EXPECT_EQ(800u, run.access.samples.size());
  const BenchmarkTexts& t = rig.page.texts();
  const std::regex rate(R"(\d+\.\d MB/秒)");
  for (const std::string* text : {&t.minimum, &t.maximum, &t.average, &t.burstRate})
    EXPECT_TRUE(std::regex_match(*text, rate)) << *text;
  EXPECT_TRUE(std::regex_match(t.accessTime, std::regex(R"(\d+\.\d ms)"))) << t.accessTime;
  EXPECT_TRUE(std::regex_match(t.cpuUsage, std::regex(R"(n/a|\d+\.\d%)"))) << t.cpuUsage;
  EXPECT_LE(Megabytes(t.minimum), Megabytes(t.average));
  EXPECT_LE(Megabytes(t.average), Megabytes(t.maximum));
  EXPECT_EQ(RateText(RateKBpsOf(run.transfer.maximumBytesPerSecond)), t.maximum);
  EXPECT_EQ(RateText(RateKBpsOf(run.transfer.minimumBytesPerSecond)), t.minimum);

  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(ExpectedReport(disk.model, "读取传输速率        ", t), report);

  const QImage chart = ChartPicture(rig.page);
  EXPECT_GT(CountPixels(chart, ToQColor(test::kRigReadColor).rgb()), 100);
  EXPECT_EQ(0, CountPixels(chart, ToQColor(test::kRigWriteColor).rgb()));
  EXPECT_GT(CountPixels(chart, qRgb(255, 255, 0)), 0);
  EXPECT_TRUE(SaveScreenshot(PagePicture(rig.page), QStringLiteral("benchmark_page_after_read")));
}

TEST(BenchmarkPageLoop, StopDuringTheAccessPhaseLeavesAccessAndBurstEmpty) {
  KVX_ATTACH_LOOP(loop, kDiskBytes);
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  disk.handle = std::make_shared<SlowSectorReads>(disk.handle);
  BenchmarkPageRig rig(&disk, &disks.system);
  rig.page.show();

  rig.page.startButton()->click();
  // The average appears when the transfer-rate phase is complete.
  ASSERT_TRUE(test::WaitUntil([&] { return !rig.page.texts().average.empty(); }, 60000));
  // Some dots of the access phase, for the picture.
  QTest::qWait(300);
  EXPECT_TRUE(SaveScreenshot(PagePicture(rig.page), QStringLiteral("benchmark_page_during")));
  rig.page.startButton()->click();
  EXPECT_FALSE(rig.Running());
  EXPECT_EQ(1, rig.done);
  EXPECT_TRUE(rig.GuardReleased());

  const BenchmarkTexts& t = rig.page.texts();
  EXPECT_FALSE(t.minimum.empty());
  EXPECT_FALSE(t.maximum.empty());
  EXPECT_FALSE(t.cpuUsage.empty());
  EXPECT_EQ("", t.accessTime);
  EXPECT_EQ("", t.burstRate);
  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(ExpectedReport(disk.model, "读取传输速率        ", t), report);
  EXPECT_NE(std::string::npos, report.find("存取时间              : \r\n突发传输速率          ：\r\n"));

  // The worker answers the stop after its current read: Finish once more.
  ASSERT_TRUE(rig.WaitForDone(2));
  EXPECT_LT(rig.page.result().access.samples.size(), 800u);
  EXPECT_TRUE(rig.page.texts().accessTime.empty());
}

// Start pressed again before the stopped worker has answered: the new run
// waits for it, so two workers never read at once, and runs to the end.
TEST(BenchmarkPageLoop, NewStartWaitsForTheStoppedWorker) {
  KVX_ATTACH_LOOP(loop, kDiskBytes);
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  auto slow = std::make_shared<SlowSectorReads>(disk.handle);
  disk.handle = slow;
  BenchmarkPageRig rig(&disk, &disks.system);

  rig.page.startButton()->click();
  ASSERT_TRUE(test::WaitUntil([&] { return !rig.page.texts().average.empty(); }, 60000));
  // Caught in a long read, the stopped worker answers well after the new
  // run would have started without waiting.
  slow->sectorDelayMs = 40;
  QTest::qWait(60);
  rig.page.startButton()->click();  // stop
  rig.page.startButton()->click();  // start again at once
  slow->sectorDelayMs = 0;
  EXPECT_TRUE(rig.Running());
  EXPECT_TRUE(rig.page.texts().average.empty());
  ASSERT_TRUE(test::WaitUntil(
      [&] { return !rig.Running() && !rig.page.texts().burstRate.empty(); }, 60000));
  EXPECT_EQ(1, slow->mostInFlight.load());
  EXPECT_EQ(800u, rig.page.result().access.samples.size());
  EXPECT_FALSE(rig.page.texts().cpuUsage.empty());
}

TEST(BenchmarkPageLoop, WriteOnADiskWithVolumesShowsTheErrorForm) {
  KVX_ATTACH_LOOP(loop, kDiskBytes);
  ASSERT_TRUE(loop.Partition("label: gpt\nsize=8MiB, type=linux\n"));
  ASSERT_TRUE(test::RunCommand("mkfs.ext4 -q -F " + loop.PartitionPath(1)));
  const std::string before = FileBytes(loop.image());
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  BenchmarkPageRig rig(&disks.table.records[0], &disks.system);

  rig.page.writeButton()->click();
  bool seen = false;
  OnNextDialog([&](CWriteWarningDialog& dialog) {
    seen = true;
    EXPECT_FALSE(dialog.warningForm());
    EXPECT_EQ(QString::fromUtf8(kErrorCaption), dialog.windowTitle());
    EXPECT_EQ(QString::fromUtf8(kWriteDisabledText), dialog.messageLabel()->text());
    EXPECT_FALSE(dialog.confirmBox()->isEnabled());
    dialog.confirmBox()->click();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(SaveScreenshot(dialog.grab().toImage(), QStringLiteral("benchmark_write_refused")));
    dialog.reject();
  });
  rig.page.startButton()->click();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(rig.Running());
  EXPECT_EQ(0, rig.done);
  EXPECT_TRUE(rig.GuardReleased());
  loop.Detach();
  EXPECT_EQ(before, FileBytes(loop.image()));
}

// A blank disk gets the warning; once confirmed, the write test writes
// zeros on that disk alone, its exclusive handle is closed at the end,
// and choosing Read afterwards clears the results and the chart.
TEST(BenchmarkPageLoop, WriteOnABlankDiskWritesZerosThereOnly) {
  KVX_ATTACH_LOOP(blank, kDiskBytes);
  KVX_ATTACH_LOOP(neighbour, kDiskBytes);
  FillImage(blank, '\x5A');
  FillImage(neighbour, '\xC3');
  LoopDisks disks({blank.device(), neighbour.device()});
  ASSERT_EQ(2, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  BenchmarkPageRig rig(&disk, &disks.system);
  rig.page.show();

  rig.page.writeButton()->click();
  bool confirmed = false;
  OnNextDialog([&](CWriteWarningDialog& dialog) {
    EXPECT_TRUE(dialog.warningForm());
    EXPECT_EQ(QString::fromUtf8(kWarningCaption), dialog.windowTitle());
    EXPECT_EQ(QString::fromUtf8(kWriteWarningText), dialog.messageLabel()->text());
    EXPECT_EQ(QString::fromStdString(WriteWarningDeviceLine(disk)), dialog.deviceLabel()->text());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.confirmBox()->click();
    confirmed = dialog.okButton()->isEnabled();
    dialog.okButton()->click();
  });
  rig.page.startButton()->click();
  ASSERT_TRUE(confirmed);
  ASSERT_TRUE(rig.Running());
  EXPECT_TRUE(rig.GuardHolds());
  ASSERT_TRUE(rig.WaitForDone());

  const BenchmarkTexts& t = rig.page.texts();
  for (const std::string* shown : {&t.minimum, &t.maximum, &t.average, &t.accessTime, &t.burstRate})
    EXPECT_FALSE(shown->empty());
  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(ExpectedReport(disk.model, "写入传输速率       ", t), report);
  const QRgb write = ToQColor(test::kRigWriteColor).rgb();
  const QRgb read = ToQColor(test::kRigReadColor).rgb();
  QImage chart = ChartPicture(rig.page);
  EXPECT_GT(CountPixels(chart, write), 100);
  EXPECT_EQ(0, CountPixels(chart, read));
  EXPECT_TRUE(SaveScreenshot(PagePicture(rig.page), QStringLiteral("benchmark_page_after_write")));

  // The exclusive handle goes with the run.
  EXPECT_TRUE(test::WaitUntil(
      [&] { return disks.system.OpenDiskForWriting(disk.devicePath) != nullptr; }, 5000));

  rig.page.readButton()->click();
  for (const std::string* cleared : {&t.minimum, &t.maximum, &t.average, &t.accessTime, &t.burstRate,
                                     &t.cpuUsage})
    EXPECT_EQ("", *cleared);
  chart = ChartPicture(rig.page);
  EXPECT_EQ(0, CountPixels(chart, write));
  EXPECT_EQ(0, CountPixels(chart, qRgb(255, 255, 0)));
  report.clear();
  rig.page.AppendReport(report);
  EXPECT_NE(std::string::npos, report.find("读取传输速率"));

  blank.Detach();
  neighbour.Detach();
  const std::string bytes = FileBytes(blank.image());
  ASSERT_EQ(kDiskBytes, bytes.size());
  auto sector = [&](uint64_t n) { return bytes.substr(n * kSector, kSector); };
  const std::string zeros(kSector, '\0');
  // Sector 0 is only read; the first sample writes from sector 1, every
  // later one from one sector before its segment.
  EXPECT_EQ(std::string(kSector, '\x5A'), sector(0));
  EXPECT_EQ(zeros, sector(1));
  const uint64_t segment = kDiskBytes / kSector / 200;
  for (uint64_t i = 1; i < 200; ++i) {
    EXPECT_EQ(zeros, sector(i * segment - 1)) << i;
    EXPECT_EQ(zeros, sector(i * segment)) << i;
  }
  EXPECT_EQ(std::string(kDiskBytes, '\xC3'), FileBytes(neighbour.image()));
}

}  // namespace
}  // namespace kvx
