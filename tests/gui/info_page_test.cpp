#include "pages/info_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "disk/disk_enumeration.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/fake_nvme_device.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

QStringList LabelTexts(const QWidget& page) {
  QStringList texts;
  for (const QLabel* l : page.findChildren<QLabel*>()) texts << l->text();
  return texts;
}

QCheckBox* Box(const QWidget& page, const char* text) {
  for (QCheckBox* b : page.findChildren<QCheckBox*>())
    if (b->text() == QString::fromUtf8(text)) return b;
  return nullptr;
}

QStringList RowTexts(const QTreeWidget& list, int row) {
  QStringList texts;
  for (int c = 0; c < list.columnCount(); ++c) texts << list.topLevelItem(row)->text(c);
  return texts;
}

QImage Picture(QWidget& page) { return page.grab().toImage(); }

TEST(CInfo, GoldenSataDriveWithVolumes) {
  test::GoldenSataDrive drive("qemu-sata");
  ASSERT_TRUE(drive.identified);
  test::FakeDiskSystem system;
  system.disks["/dev/sda"].volumes = {
      {"/dev/sda1", 1, "/media/data", "ext4", "KVXDATA", "1a2b3c4d-0000-4000-8000-000000000001",
       48 * kMiB},
      {"/dev/sda2", 2, "", "vfat", "KVXFAT", "5E6F-7A8B", 15 * kMiB},
  };
  system.space["/media/data"] = {100 * kMiB, 25 * kMiB};
  MapVolumes(system, drive.record);
  ShellState shell;
  shell.system = &system;

  CInfo page(shell, kResizeInfo);
  test::SizeAsTabPage(page);
  page.SetDisk(&drive.record);
  page.Refresh();
  test::SaveScreenshot(Picture(page), QStringLiteral("info_page_golden_sata"));

  const QStringList labels = LabelTexts(page);
  for (const char* value : {"2.5+", "QM00001", "64 MB (~67.1 MB)", "256 KB", "ATA/ATAPI-7",
                            "UDMA 模式 5 (Ultra ATA/100)"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(value))) << value;
  EXPECT_EQ(Qt::Checked, Box(page, "S.M.A.R.T")->checkState());
  EXPECT_EQ(Qt::Checked, Box(page, "原生指令序列 (NCQ)")->checkState());
  EXPECT_EQ(Qt::Unchecked, Box(page, "主保护区域")->checkState());

  const auto* list = page.findChild<QTreeWidget*>(QStringLiteral("volumeList"));
  ASSERT_EQ(2, list->topLevelItemCount());
  EXPECT_EQ((QStringList{"KVXDATA (/media/data)", "100 MB", "25 MB", "75%", "ext4", "1A2B-3C4D"}),
            RowTexts(*list, 0));
  EXPECT_EQ((QStringList{"KVXFAT ", "15 MB", "", "", "vfat", "5E6F-7A8B"}), RowTexts(*list, 1));
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(Qt::AlignRight | Qt::AlignVCenter, list->topLevelItem(0)->textAlignment(1));

  std::string report = "replaced";
  page.AppendReport(report);
  EXPECT_EQ(0u, report.find("Korvex Pro: QEMU HARDDISK Information\r\n\r\nFirmware version : 2.5+\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\n占用          : 75%\r\n"));
}

TEST(CInfo, RecordedNvmeDrive) {
  DriveRecord drive;
  drive.handle = test::RecordedQemuNvme(std::string(KVX_TEST_DATA) + "/drives");
  ASSERT_TRUE(IdentifyDrive(drive));
  ShellState shell;
  CInfo page(shell, kResizeInfo);
  test::SizeAsTabPage(page);
  page.SetDisk(&drive);
  page.Refresh();
  test::SaveScreenshot(Picture(page), QStringLiteral("info_page_recorded_nvme"));
  const QStringList labels = LabelTexts(page);
  for (const char* value : {"7.2.22", "KVXVMNVME0", "64 MB (~67.1 MB)", "n/a", "NVMe 1.4"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(value))) << value;
  EXPECT_EQ(Qt::Checked, Box(page, "S.M.A.R.T")->checkState());
  EXPECT_EQ(Qt::Checked, Box(page, "写入缓存")->checkState());
  EXPECT_EQ(Qt::Unchecked, Box(page, "48位寻址")->checkState());
  EXPECT_EQ(Qt::Unchecked, Box(page, "安全模式")->checkState());
  std::string report;
  page.AppendReport(report);
  EXPECT_EQ(0u, report.find("Korvex Pro: QEMU NVMe Ctrl Information\r\n\r\nFirmware version : 7.2.22\r\n"
                            "Serial number    : KVXVMNVME0\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\nStandard         : NVMe 1.4\r\n"));
}

TEST(CInfo, TheBoxesIgnoreClicks) {
  test::GoldenSataDrive drive("qemu-sata");
  ShellState shell;
  CInfo page(shell, kResizeInfo);
  test::SizeAsTabPage(page);
  page.SetDisk(&drive.record);
  page.Refresh();
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QCheckBox* box = Box(page, "写入缓存");
  const Qt::CheckState before = box->checkState();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_EQ(before, box->checkState());
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(before, box->checkState());
}

TEST(CInfo, ResizeGrowsTheListAndMovesTheRestDown) {
  ShellState shell;
  CInfo page(shell, kResizeInfo);
  test::SizeAsTabPage(page);
  auto* list = page.findChild<QTreeWidget*>(QStringLiteral("volumeList"));
  QCheckBox* box = Box(page, "安全模式");
  QLabel* value = page.findChildren<QLabel*>().back();
  const QList<QGroupBox*> groups = page.findChildren<QGroupBox*>();
  ASSERT_EQ(2, groups.size());
  const QRect list0 = list->geometry(), box0 = box->geometry(), value0 = value->geometry();
  const QRect group0 = groups[1]->geometry();
  page.resize.baseWidth = 600;
  page.resize.growX = 40;
  page.resize.growY = 30;
  page.RelayoutControls();
  EXPECT_EQ(list0.adjusted(0, 0, 40, 30), list->geometry());
  EXPECT_EQ(box0.translated(0, 30), box->geometry());
  EXPECT_EQ(value0.translated(0, 30), value->geometry());
  EXPECT_EQ(group0.translated(0, 30).adjusted(0, 0, 40, 0), groups[1]->geometry());
  EXPECT_EQ(640, page.resize.baseWidth);
  EXPECT_EQ(0, page.resize.growX);
}

TEST(CInfo, PartitionedLoopDevice) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(loop.MakeDataAndFatVolumes("label: gpt\nsize=40MiB, type=linux\nsize=16MiB, type=linux\n"));
  const std::string mountPoint = loop.Mount(loop.PartitionPath(1));
  ASSERT_FALSE(mountPoint.empty());

  LinuxDiskSystem system({loop.device()});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  ShellState shell;
  shell.system = &system;
  CInfo page(shell, kResizeInfo);
  test::SizeAsTabPage(page);
  page.SetDisk(&table.records[0]);
  page.Refresh();
  test::SaveScreenshot(Picture(page), QStringLiteral("info_page_loop"));

  // No ATA behind a loop device: nothing is known of its features.
  for (const QCheckBox* b : page.findChildren<QCheckBox*>())
    EXPECT_EQ(Qt::PartiallyChecked, b->checkState()) << b->text().toStdString();
  EXPECT_TRUE(LabelTexts(page).contains(QStringLiteral("n/a")));
  const auto* list = page.findChild<QTreeWidget*>(QStringLiteral("volumeList"));
  ASSERT_EQ(2, list->topLevelItemCount());
  const QStringList mounted = RowTexts(*list, 0);
  EXPECT_EQ(QString::fromStdString("KVXDATA (" + mountPoint + ")"), mounted[0]);
  EXPECT_TRUE(mounted[3].endsWith('%')) << mounted[3].toStdString();
  EXPECT_EQ((QStringList{"KVXFAT ", "16 MB", "", "", "vfat", "1A2B-3C4D"}), RowTexts(*list, 1));

  std::string report;
  page.AppendReport(report);
  EXPECT_NE(std::string::npos, report.find("Buffer size      : n/a\r\n"));
  EXPECT_EQ(std::string::npos, report.find("yes"));
}

}  // namespace
}  // namespace kvx
