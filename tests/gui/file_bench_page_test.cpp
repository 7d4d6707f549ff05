// The File Benchmark page over an in-memory test folder: the drive list
// from the mounted volumes, a whole run with its bars and report, the
// I/O error box, a stop during the delay, and a disk without a mounted
// volume.
#include "pages/file_bench_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <chrono>
#include <thread>

#include "ui/app_settings.h"
#include "ui/qt_colorref.h"
#include "jobs/file_bench_report.h"
#include "pages/file_bench_chart.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_test_folder.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

// A volume with only its mount point ("" for none) and device.
VolumeEntry Volume(const char* mountPoint, const char* devicePath) {
  VolumeEntry v;
  v.mountPoint = mountPoint;
  v.devicePath = devicePath;
  return v;
}

using test::FakeTestFolder;
using test::ScopedFakeClock;

struct FileBenchRig {
  FileBenchRig() {
    InitResources();
    SetUnattended(true);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
    RegisterMainControls(nullptr, nullptr, nullptr);
    disk.model = "QEMU HARDDISK";
    disk.volumes = {Volume("", "/dev/sdb1"), Volume("/mnt/data", "/dev/sdb2"),
                    Volume("/srv/backup", "/dev/sdb3")};
    settings.fileSize = 0;
    settings.writeDelay = 0;
    shell.testDone = [this] {
      ++done;
      return 1;
    };
    // Rates that grow with the transfer size, as a disk's do: 50 µs a
    // transfer and 40 MB/s writing, 90 MB/s reading.
    folder.onTransfer = [this](const FakeTestFolder::Transfer& t) {
      const double perByte = t.write ? 1e9 / (40 << 20) : 1e9 / (90 << 20);
      clock.AdvanceNanoseconds(50000 + static_cast<int64_t>(t.length * perByte));
      return !failReadsOf || t.write || t.length != failReadsOf;
    };
    page.SetTestFolder(&folder);
    page.SetMeasureSeconds(0.05);
    test::SizeAsTabPage(page);
    page.HandDisk(&disk, &settings);
  }
  bool Running() const { return page.startButton()->text() == QStringLiteral("停止"); }
  bool WaitForDone() {
    return test::WaitUntil([&] { return done >= 1 && !Running(); });
  }
  // Until the chart shows the first write result (the foot of its bar in
  // the write colour), the page's view of the record, not the worker's.
  bool WaitForTheFirstWriteBar() {
    return test::WaitUntil([&] {
      const CFileBenchChart& chart = *page.chart();
      const PixelBox bar = FileChartBar(chart.plot(), chart.scaleMaxKBps(), 0, FileSeries::kWrite, 0);
      return chart.picture().pixel(bar.left, bar.bottom - 1) == ToQColor(0x0080FF).rgb();
    });
  }

  ScopedFakeClock clock;
  FakeTestFolder folder;
  size_t failReadsOf = 0;
  DriveRecord disk;
  AppSettings settings;
  ShellState shell;
  int done = 0;
  CFileTest page{shell, kResizeFileBenchmark};
};

TEST(FileBenchPage, DriveListHoldsTheMountedVolumesInTheirOrder) {
  FileBenchRig rig;
  QComboBox* drives = rig.page.driveList();
  ASSERT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->itemText(0), QStringLiteral("/mnt/data"));
  EXPECT_EQ(drives->itemText(1), QStringLiteral("/srv/backup"));
  EXPECT_EQ(drives->currentIndex(), 0);
  EXPECT_TRUE(rig.page.startButton()->isEnabled());
  EXPECT_TRUE(rig.page.noVolumeLabel()->text().isEmpty());

  // The file-size choice is stored at once; an index from the file that
  // cannot be used takes the default.
  rig.page.fileSizeList()->setCurrentIndex(3);
  EXPECT_EQ(rig.settings.fileSize, 3);
  rig.settings.fileSize = 99;
  rig.settings.writeDelay = 7;
  rig.page.HandDisk(&rig.disk, &rig.settings);
  EXPECT_EQ(rig.page.fileSizeList()->currentText(), QStringLiteral("64 MB"));
  EXPECT_EQ(rig.page.delayEdit()->value(), 7);
}

// Two mount points with one long beginning stay apart in the closed box:
// the middle goes, the ends stay; the list shows them whole.
TEST(FileBenchPage, MountPointsThatDoNotFitLoseTheirMiddle) {
  FileBenchRig rig;
  rig.disk.volumes = {Volume("/srv/scratch/benchmarks/mnt1", "/dev/sdb1"),
                      Volume("/srv/scratch/benchmarks/mnt2", "/dev/sdb2"), Volume("/mnt", "/dev/sdb3")};
  rig.page.HandDisk(&rig.disk, &rig.settings);
  CElidingComboBox* drives = rig.page.driveList();
  QStringList shown;
  for (int i = 0; i < drives->count(); ++i) {
    drives->setCurrentIndex(i);
    shown << drives->shownText();
    EXPECT_LE(drives->fontMetrics().horizontalAdvance(shown.back()), drives->width()) << i;
    EXPECT_LE(drives->fontMetrics().horizontalAdvance(drives->itemText(i)), drives->view()->minimumWidth());
  }
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("/s")) && shown[0].endsWith(u'1')) << shown[0].toStdString();
  EXPECT_TRUE(shown[1].startsWith(QStringLiteral("/s")) && shown[1].endsWith(u'2')) << shown[1].toStdString();
  EXPECT_TRUE(shown[0].contains(QChar(0x2026)));
  EXPECT_EQ(QStringLiteral("/mnt"), shown[2]);
  drives->setCurrentIndex(1);
  EXPECT_TRUE(test::SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("file_bench_long_mount_point")));
}

TEST(FileBenchPage, RunDrawsEveryBarAndReportsWhatItMeasured) {
  FileBenchRig rig;
  rig.page.driveList()->setCurrentIndex(1);
  rig.page.show();
  rig.page.startButton()->click();
  EXPECT_TRUE(rig.Running());
  ASSERT_TRUE(rig.WaitForDone());

  EXPECT_EQ(rig.done, 1);
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_EQ(rig.folder.lastFolder, "/srv/backup");
  EXPECT_FALSE(rig.folder.FileExists());
  const std::array<int64_t, kFileBenchSizes> writeKBps = WriteKBps(rig.page.result());
  const std::array<int64_t, kFileBenchSizes> readKBps = ReadKBps(rig.page.result());
  for (int k = 0; k < kFileBenchSizes; ++k) {
    EXPECT_GT(writeKBps[k], 0) << k;
    EXPECT_GT(readKBps[k], writeKBps[k]) << k;
  }
  // The scale grew to hold the fastest read (about 90 MB/s).
  const int64_t fastest = *std::max_element(readKBps.begin(), readKBps.end());
  EXPECT_EQ(rig.page.chart()->dataMaxKBps, fastest);
  EXPECT_GT(rig.page.chart()->scaleMaxKBps(), fastest);

  // The last size's bars stand in the series' light colours at their foot.
  const QImage& picture = rig.page.chart()->picture();
  const PlotArea plot = rig.page.chart()->plot();
  const int64_t top = rig.page.chart()->scaleMaxKBps();
  const PixelBox write = FileChartBar(plot, top, 14, FileSeries::kWrite, writeKBps[14]);
  const PixelBox read = FileChartBar(plot, top, 14, FileSeries::kRead, readKBps[14]);
  EXPECT_EQ(picture.pixel(write.left, write.bottom - 1), ToQColor(0x0080FF).rgb());
  EXPECT_EQ(picture.pixel(read.left, read.bottom - 1), ToQColor(0xFFC000).rgb());
  EXPECT_EQ(picture.pixel(write.right, write.top + 2), ToQColor(0x004080).rgb()) << "dark right edge";
  EXPECT_LT(read.top, write.top) << "reads are faster here";

  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(report, FileBenchReport("QEMU HARDDISK", "/srv/backup", "32 KB", readKBps, writeKBps));
  EXPECT_TRUE(test::SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("file_bench_page")));
}

TEST(FileBenchPage, IoErrorShowsTheBoxAndKeepsTheResultsSoFar) {
  FileBenchRig rig;
  rig.failReadsOf = 8192;
  testing::internal::CaptureStderr();
  rig.page.StartRun();
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("输入/输出错误！\n测试终止！"), std::string::npos);
  EXPECT_TRUE(rig.page.LastRunFailed());
  EXPECT_EQ(rig.page.startButton()->text(), QStringLiteral("开始"));
  EXPECT_GT(ReadKBps(rig.page.result())[3], 0);
  EXPECT_EQ(ReadKBps(rig.page.result())[4], 0);
  EXPECT_FALSE(rig.folder.FileExists());
}

TEST(FileBenchPage, StopDuringTheDelayEndsTheRunWithTheFileGone) {
  FileBenchRig rig;
  rig.page.delayEdit()->setValue(1000);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForTheFirstWriteBar());
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_EQ(rig.settings.writeDelay, 1000);
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_EQ(ReadKBps(rig.page.result())[0], 0);
  EXPECT_FALSE(rig.folder.FileExists());
}

// A stop asked for while the first write result waits to be handled: that
// result, (0, 0) like the end, must not end the run while the worker still
// holds its file.
TEST(FileBenchPage, StopCrossingAResultEndsTheRunOnlyWithTheFileGone) {
  FileBenchRig rig;
  rig.page.delayEdit()->setValue(1000);
  rig.page.startButton()->click();
  // No events are handled meanwhile: the worker measures the first size
  // and waits in its report.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_EQ(rig.done, 1);
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_FALSE(rig.folder.FileExists()) << "the run ended before the worker answered";
}

TEST(FileBenchPage, ClosingDuringARunRemovesTheFile) {
  FileBenchRig rig;
  rig.page.delayEdit()->setValue(1000);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForTheFirstWriteBar());
  ASSERT_TRUE(rig.folder.FileExists());
  rig.page.CloseRun();
  EXPECT_FALSE(rig.folder.FileExists()) << "the worker was joined with its file gone";
  EXPECT_EQ(rig.done, 0) << "a closed page reports nothing";
}

TEST(FileBenchPage, DiskWithoutAMountedVolumeCannotStart) {
  FileBenchRig rig;
  rig.disk.volumes = {Volume("", "/dev/sdb1")};
  rig.page.HandDisk(&rig.disk, &rig.settings);
  EXPECT_EQ(rig.page.driveList()->count(), 0);
  EXPECT_FALSE(rig.page.startButton()->isEnabled());
  EXPECT_FALSE(rig.page.noVolumeLabel()->text().isEmpty());
  EXPECT_TRUE(test::SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("file_bench_page_no_volume")));

  // "/START" from the command line still ends, as a failed run.
  testing::internal::CaptureStderr();
  rig.page.StartRun();
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(rig.done, 1);
  EXPECT_TRUE(rig.page.LastRunFailed());
  EXPECT_EQ(rig.folder.created, 0);
}

TEST(FileBenchPage, ChartGrowsAndTheControlsFollowTheRightEdge) {
  FileBenchRig rig;
  rig.page.show();
  const QRect chart = rig.page.chart()->geometry();
  const QRect start = rig.page.startButton()->geometry();
  const QRect drives = rig.page.driveList()->geometry();
  rig.page.resize.growX = 120;
  rig.page.resize.growY = 80;
  rig.page.RelayoutControls();
  EXPECT_EQ(rig.page.chart()->geometry(), chart.adjusted(0, 0, 120, 80));
  EXPECT_EQ(rig.page.startButton()->geometry(), start.translated(120, 0));
  EXPECT_EQ(rig.page.driveList()->geometry(), drives.translated(120, 0));
  EXPECT_EQ(rig.page.chart()->picture().size(), rig.page.chart()->size()) << "redrawn at its new size";
  rig.page.QWidget::resize(rig.page.size() + QSize(120, 80));
  EXPECT_TRUE(test::SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("file_bench_page_grown")));
}

}  // namespace
}  // namespace kvx
