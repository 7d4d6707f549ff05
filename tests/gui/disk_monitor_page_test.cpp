// The Disk Monitor tab driven through its buttons, over fixture counters
// and over a loop device under a dd load.
#include "pages/disk_monitor_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <future>
#include <iterator>

#include "disk/drive_record.h"
#include "pages/rate_history_graph.h"
#include "ui/app_settings.h"
#include "ui/color_label.h"
#include "ui/qt_colorref.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CountPixels;
using test::SaveScreenshot;

const std::string kData = KVX_TEST_DATA "/diskstats/";
constexpr int64_t kSecond = 1000000000;
constexpr ColorRef kReadColor = Rgb(0, 192, 255);
constexpr ColorRef kWriteColor = Rgb(255, 128, 0);
const QRgb kMajorGrid = qRgb(112, 112, 112);

std::string Fixture(const std::string& procDir) {
  std::ifstream file(kData + procDir + "/diskstats");
  return std::string(std::istreambuf_iterator<char>(file), {});
}

QStringList Values(const CMonitor& page) {
  QStringList texts;
  for (const CColorLabel* label : page.values()) texts << label->text();
  return texts;
}

AppSettings MonitorSettings(int allDisks) {
  AppSettings settings;
  settings.readColor = kReadColor;
  settings.writeColor = kWriteColor;
  settings.allDisks = allDisks;
  return settings;
}

TEST(CMonitor, StartSampleStopAndStartAgainOverFixtureCounters) {
  test::TempTree proc;
  proc.Write("diskstats", Fixture("kernel4/proc_a"));
  ShellState shell;
  CMonitor page(shell, kResizeDiskMonitor, nullptr, proc.root(), kData + "kernel4/sys");
  int64_t now = 0;
  page.clock = [&] { return now; };
  test::SizeAsTabPage(page);
  AppSettings settings = MonitorSettings(1);
  DriveRecord disk;
  disk.devicePath = "/nonexistent";
  page.HandDisk(&disk, &settings);
  page.show();
  EXPECT_TRUE(page.allDisksBox()->isChecked());
  EXPECT_TRUE(page.timer().isActive());

  // Before the first Start: a black plot and no logarithmic grid.
  const QRect plot = page.chart()->plot();
  EXPECT_EQ(0, CountPixels(page.chart()->picture(), kMajorGrid, plot));
  EXPECT_GT(CountPixels(page.chart()->picture(), qRgb(0, 0, 0), plot), plot.width() * plot.height() / 2);

  QTest::mouseClick(page.startButton(), Qt::LeftButton);
  ASSERT_TRUE(page.running());
  EXPECT_EQ(QStringLiteral("停止"), page.startButton()->text());
  EXPECT_GT(CountPixels(page.chart()->picture(), kMajorGrid, plot), 0);

  // All disks: sda and sr0, no partition and no dm-0 counted again.
  proc.Write("diskstats", Fixture("kernel4/proc_b"));
  now += kSecond;
  page.OnTimer();
  EXPECT_EQ((QStringList{"100 MB/秒", "100 MB/秒", "102/秒", "2.0 MB/秒", "2.0 MB/秒", "50/秒"}),
            Values(page));
  const QRgb blend = qRgb((0 + 255) / 2, (192 + 128) / 2, (255 + 0) / 2);
  EXPECT_GT(CountPixels(page.chart()->picture(), blend, plot), 0);
  EXPECT_GT(CountPixels(page.chart()->picture(), ToQColor(kReadColor).rgb(), plot), 0);
  SaveScreenshot(page.grab().toImage(), QStringLiteral("disk_monitor_fixture"));

  // sda replaced: no sample that second.
  proc.Write("diskstats", Fixture("kernel4/proc_replaced"));
  now += kSecond;
  page.OnTimer();
  EXPECT_EQ(1, page.monitor().history().ringIndex);
  // Every disk gone: "-" and the monitor keeps running.
  proc.Write("diskstats", "   1       0 ram0 0 0 0 0 0 0 0 0 0 0 0\n");
  now += kSecond;
  page.OnTimer();
  EXPECT_EQ((QStringList{"-", "100 MB/秒", "-", "-", "2.0 MB/秒", "-"}), Values(page));
  EXPECT_TRUE(page.running());

  QTest::mouseClick(page.startButton(), Qt::LeftButton);
  EXPECT_FALSE(page.running());
  EXPECT_EQ(QStringLiteral("开始"), page.startButton()->text());
  now += kSecond;
  page.OnTimer();
  EXPECT_EQ(2, page.monitor().history().ringIndex);

  // The box changes the setting; Start again begins from zero.
  QTest::mouseClick(page.allDisksBox(), Qt::LeftButton);
  EXPECT_EQ(0, settings.allDisks);
  QTest::mouseClick(page.startButton(), Qt::LeftButton);
  EXPECT_EQ(0, page.monitor().history().ringIndex);
  EXPECT_EQ(0, page.monitor().history().readPeak);
  EXPECT_EQ(QStringList(6, QString()), Values(page));
  // The selected disk is no block device: its figures are "-".
  now += kSecond;
  page.OnTimer();
  EXPECT_EQ((QStringList{"-", "0 KB/秒", "-", "-", "0 KB/秒", "-"}), Values(page));
}

TEST(CMonitor, FollowsTheWindowsGrowth) {
  ShellState shell;
  CMonitor page(shell, kResizeDiskMonitor);
  test::SizeAsTabPage(page);
  AppSettings settings = MonitorSettings(0);
  page.HandDisk(nullptr, &settings);
  const QSize chartBefore = page.chart()->size();
  const int buttonBefore = page.startButton()->x();
  page.resize.growX = 120;
  page.resize.growY = 80;
  page.QWidget::resize(page.width() + 120, page.height() + 80);
  page.RelayoutControls();
  EXPECT_EQ(chartBefore + QSize(120, 80), page.chart()->size());
  EXPECT_EQ(page.chart()->size(), page.chart()->picture().size());
  EXPECT_EQ(buttonBefore + 120, page.startButton()->x());
  SaveScreenshot(page.grab().toImage(), QStringLiteral("disk_monitor_grown"));
}

TEST(CMonitor, ShowsALoopDeviceUnderDd) {
  // A number of its own: a test running beside it that attached the first
  // free device would otherwise take over the name once this one goes, and
  // its traffic would show.
  KVX_ATTACH_LOOP(loop, 256 * 1024 * 1024, 512, "/dev/loop250");
  ShellState shell;
  CMonitor page(shell, kResizeDiskMonitor);
  test::SizeAsTabPage(page);
  AppSettings settings = MonitorSettings(0);
  DriveRecord disk;
  disk.devicePath = loop.device();
  page.HandDisk(&disk, &settings);
  page.show();
  QTest::mouseClick(page.startButton(), Qt::LeftButton);
  ASSERT_TRUE(page.running());

  const struct {
    const char* name;
    std::string command;
    int speedLabel;
  } loads[] = {
      {"disk_monitor_dd_write",
       "for i in $(seq 0 11); do dd if=/dev/zero of=" + loop.device() +
           " bs=1M count=16 seek=$((i*16)) oflag=direct conv=notrunc status=none; sleep 0.3; done",
       3},
      {"disk_monitor_dd_read",
       "for i in $(seq 0 11); do dd if=" + loop.device() +
           " of=/dev/null bs=1M count=16 skip=$((i*16)) iflag=direct status=none; sleep 0.3; done",
       0},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    auto done = std::async(std::launch::async, [&] { return test::RunCommand(load.command); });
    bool sawRate = false;
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      QTest::qWait(250);
      sawRate = sawRate || page.values()[load.speedLabel]->text().contains(QStringLiteral("MB/秒"));
    }
    ASSERT_TRUE(done.get());
    EXPECT_TRUE(sawRate);
    EXPECT_TRUE(page.values()[load.speedLabel + 1]->text().endsWith(QStringLiteral("MB/秒")));
    SaveScreenshot(page.grab().toImage(), QString::fromUtf8(load.name));
  }
  // The load's seconds in the chart: columns of the write colour, then the read colour.
  const QImage picture = page.chart()->picture();
  EXPECT_GT(CountPixels(picture, ToQColor(kWriteColor).rgb(), page.chart()->plot()), 0);
  EXPECT_GT(CountPixels(picture, ToQColor(kReadColor).rgb(), page.chart()->plot()), 0);

  // The device goes away while monitored.
  loop.Detach();
  QTest::qWait(2200);
  EXPECT_TRUE(page.running());
  EXPECT_EQ(QStringLiteral("-"), page.values()[0]->text());
  EXPECT_EQ(QStringLiteral("-"), page.values()[3]->text());
  SaveScreenshot(page.grab().toImage(), QStringLiteral("disk_monitor_detached"));
}

}  // namespace
}  // namespace kvx
