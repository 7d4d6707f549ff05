#include "pages/health_page.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "disk/disk_enumeration.h"
#include "pages/health_view.h"
#include "pages/styled_list.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_nvme_device.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

// Sets one slot of the drive's SMART sectors.
void Slot(test::FakeAtaDevice& ata, int slot, uint8_t id, uint8_t worst, uint8_t threshold,
          uint32_t raw = 0) {
  ata.smartValues.resize(512);
  ata.smartThresholds.resize(512);
  uint8_t* v = ata.smartValues.data() + 2 + 12 * slot;
  std::fill(v, v + 12, 0);
  v[0] = id;
  v[3] = 100;
  v[4] = worst;
  for (int i = 0; i < 4; ++i) v[5 + i] = static_cast<uint8_t>(raw >> (8 * i));
  uint8_t* t = ata.smartThresholds.data() + 2 + 12 * slot;
  t[0] = id;
  t[1] = threshold;
}

void ClearSlots(test::FakeAtaDevice& ata) {
  ata.smartValues.assign(512, 0);
  ata.smartThresholds.assign(512, 0);
}

struct HealthPage {
  explicit HealthPage(DriveRecord& drive) {
    test::SizeAsTabPage(page);
    page.SetDisk(&drive);
  }
  CStyledListCtrl& list() { return *page.findChild<CStyledListCtrl*>(QStringLiteral("attributeList")); }
  QStringList Values() {
    QStringList texts;
    for (const QLabel* l : page.findChildren<QLabel*>()) texts << l->text();
    return texts.mid(2, 2);  // after the two captions: power-on, health
  }
  ResolvedCell Cell(int row, int column) {
    return list().Resolve(list().model()->index(row, column), false);
  }
  void Screenshot(const char* name) { test::SaveScreenshot(page.grab().toImage(), QString::fromUtf8(name)); }

  ShellState shell;
  CHealth page{shell, kResizeHealth};
};

TEST(CHealth, GoldenSataDrive) {
  test::GoldenSataDrive drive("qemu-sata");
  ASSERT_TRUE(drive.identified);
  HealthPage h(drive.record);
  EXPECT_EQ((QStringList{"", ""}), h.Values());  // empty until the first refresh
  h.page.Refresh(true);
  h.Screenshot("health_page_golden_sata");
  ASSERT_EQ(7, h.list().ItemCount());
  EXPECT_EQ(QString::fromStdString(AttributeRowLabel(1)), h.list().ItemText(0, 0));
  EXPECT_EQ((QStringList{"1", "好"}), h.Values());
  EXPECT_EQ(kHealthOkColor, h.page.healthColor());
  // Column shading: ID grey, worst and raw light grey, the others plain.
  EXPECT_EQ(Rgb(224, 224, 224), h.Cell(0, 0).background);
  EXPECT_EQ(Rgb(255, 255, 255), h.Cell(0, 1).background);
  EXPECT_EQ(Rgb(240, 240, 240), h.Cell(0, 2).background);
  EXPECT_EQ(Rgb(240, 240, 240), h.Cell(0, 4).background);

  std::string report = "kept\r\n";
  h.page.AppendReport(report);
  EXPECT_EQ(0u, report.find("kept\r\nKorvex Pro: QEMU HARDDISK 健康\r\n\r\nID"));
  EXPECT_NE(std::string::npos, report.find("\r\n通电时间              ：1\r\n健康状态              ：好\r\n"));
}

TEST(CHealth, EighteenAttributesWithGapsGiveEighteenRows) {
  test::GoldenSataDrive drive("qemu-sata");
  ClearSlots(*drive.ata);
  const uint8_t ids[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 190, 192, 193, 194, 196, 197, 198, 199};
  int slot = 0;
  for (uint8_t id : ids) {
    Slot(*drive.ata, slot, id, 200, 10);
    slot += (id % 3 == 0) ? 2 : 1;  // empty slots between used ones
  }
  ASSERT_LE(slot, 30);
  HealthPage h(drive.record);
  h.page.Refresh(true);
  ASSERT_EQ(18, h.list().ItemCount());
  for (int r = 0; r < 18; ++r)
    EXPECT_EQ(QString::fromStdString(AttributeRowLabel(ids[r])), h.list().ItemText(r, 0));
  EXPECT_EQ((QStringList{"0", "好"}), h.Values());
}

TEST(CHealth, FailingAndWarnedRowsAreColouredAndStaySo) {
  test::GoldenSataDrive drive("qemu-sata");
  ClearSlots(*drive.ata);
  Slot(*drive.ata, 0, 1, 200, 51);
  Slot(*drive.ata, 1, 5, 200, 36, 3);     // reallocations: a warning
  Slot(*drive.ata, 2, 7, 20, 30);         // below its threshold: failed
  Slot(*drive.ata, 3, 190, 30, 45);       // airflow temperature: never judged
  Slot(*drive.ata, 4, 9, 99, 0, 4660);
  HealthPage h(drive.record);
  h.page.Refresh(true);
  h.Screenshot("health_page_failing");
  ASSERT_EQ(5, h.list().ItemCount());
  const FontStyle bold{700, false, false, false};
  EXPECT_EQ(Rgb(255, 255, 48), h.Cell(1, 3).background);
  EXPECT_FALSE(h.Cell(1, 3).font.has_value());
  EXPECT_EQ(QStringLiteral("好"), h.list().ItemText(1, 5));
  EXPECT_EQ(Rgb(255, 48, 48), h.Cell(2, 0).background);
  EXPECT_EQ(bold, h.Cell(2, 3).font);
  EXPECT_EQ(QStringLiteral("失败"), h.list().ItemText(2, 5));
  EXPECT_EQ(Rgb(255, 255, 255), h.Cell(3, 1).background);
  EXPECT_EQ(QStringLiteral("好"), h.list().ItemText(3, 5));
  EXPECT_EQ((QStringList{"4660", "失败"}), h.Values());
  EXPECT_EQ(kHealthFailedColor, h.page.healthColor());

  // The timer's refresh: values are rewritten, colours only ever added.
  Slot(*drive.ata, 2, 7, 200, 30);
  Slot(*drive.ata, 3, 190, 30, 45, 77);
  Slot(*drive.ata, 4, 9, 99, 0, 4661);
  Slot(*drive.ata, 0, 1, 100, 97);  // now near its threshold
  h.page.Refresh(false);
  ASSERT_EQ(5, h.list().ItemCount());
  EXPECT_EQ(QStringLiteral("200"), h.list().ItemText(2, 2));
  EXPECT_EQ(QStringLiteral("好"), h.list().ItemText(2, 5));
  EXPECT_EQ(Rgb(255, 48, 48), h.Cell(2, 1).background);
  EXPECT_EQ(Rgb(255, 255, 48), h.Cell(0, 1).background);
  EXPECT_EQ(QStringLiteral("77"), h.list().ItemText(3, 4));
  EXPECT_EQ((QStringList{"4661", "好"}), h.Values());
  EXPECT_EQ(kHealthOkColor, h.page.healthColor());

  // A drive reporting more entries than rows: the extra one is left out.
  Slot(*drive.ata, 5, 12, 100, 0, 3);
  h.page.Refresh(false);
  EXPECT_EQ(5, h.list().ItemCount());
}

// The report is the last reading's, not the list's: after a timer refresh
// the list keeps its rows, the report names every attribute the drive gave.
TEST(CHealth, TheReportIsTheLastReading) {
  test::GoldenSataDrive drive("qemu-sata");
  ClearSlots(*drive.ata);
  Slot(*drive.ata, 0, 1, 200, 51);
  HealthPage h(drive.record);
  h.page.Refresh(true);
  Slot(*drive.ata, 1, 7, 20, 30);  // appears later, below its threshold
  h.page.Refresh(false);
  EXPECT_EQ(1, h.list().ItemCount());
  ASSERT_EQ(2u, h.page.result().attributes.size());
  EXPECT_EQ(HealthVerdict::kFailing, h.page.result().verdict);
  std::string report;
  h.page.AppendReport(report);
  EXPECT_EQ(TextReport(h.page.result()), report);
  EXPECT_NE(std::string::npos, report.find("\r\n" + AttributeRowLabel(7)));
  EXPECT_NE(std::string::npos, report.find("健康状态              ：失败\r\n"));
}

TEST(CHealth, DiskWithoutSmartEmptiesTheList) {
  test::GoldenSataDrive drive("qemu-sata");
  HealthPage h(drive.record);
  h.page.Refresh(true);
  ASSERT_EQ(7, h.list().ItemCount());

  DriveRecord usb;  // a USB stick: identified from INQUIRY alone
  usb.model = "KVX USB STICK";
  h.page.SetDisk(&usb);
  h.page.Refresh(true);
  EXPECT_EQ(0, h.list().ItemCount());
  EXPECT_EQ((QStringList{"n/a", "n/a"}), h.Values());

  // SMART announced but the read fails: the same.
  drive.ata->smartValues.clear();
  h.page.SetDisk(&drive.record);
  h.page.Refresh(true);
  EXPECT_EQ(0, h.list().ItemCount());
  EXPECT_EQ((QStringList{"n/a", "n/a"}), h.Values());
}

TEST(CHealth, RecordedNvmeDriveShowsItsHealthLog) {
  DriveRecord drive;
  auto disk = test::RecordedQemuNvme(std::string(KVX_TEST_DATA) + "/drives");
  drive.handle = disk;
  ASSERT_TRUE(IdentifyDrive(drive));
  HealthPage h(drive);
  h.page.Refresh(true);
  h.Screenshot("health_page_recorded_nvme");
  ASSERT_EQ(14, h.list().ItemCount());
  EXPECT_EQ(QStringLiteral("(01) 综合温度"), h.list().ItemText(1, 0));
  EXPECT_EQ(QStringLiteral("50"), h.list().ItemText(1, 4));
  EXPECT_EQ((QStringList{"0", "好"}), h.Values());
  EXPECT_EQ(kHealthOkColor, h.page.healthColor());
  std::string report;
  h.page.AppendReport(report);
  EXPECT_EQ(0u, report.find("Korvex Pro: QEMU NVMe Ctrl 健康\r\n\r\nID"));
  EXPECT_NE(std::string::npos, report.find("\r\n(20) 读取数据单元 "));

  // The admin channel fails from now on: what a disk without SMART shows.
  disk->smartLog.clear();
  h.page.Refresh(true);
  EXPECT_EQ(0, h.list().ItemCount());
  EXPECT_EQ((QStringList{"n/a", "n/a"}), h.Values());
  disk->identifyController.clear();
  DriveRecord failing;
  failing.handle = disk;
  ASSERT_TRUE(IdentifyDrive(failing));
  h.page.SetDisk(&failing);
  h.page.Refresh(true);
  EXPECT_EQ(0, h.list().ItemCount());
  EXPECT_EQ((QStringList{"n/a", "n/a"}), h.Values());
}

TEST(CHealth, ResizeGrowsTheListAndMovesTheTextsDown) {
  DriveRecord none;
  HealthPage h(none);
  QList<QLabel*> labels = h.page.findChildren<QLabel*>().mid(0, 4);  // captions, then values
  ASSERT_EQ(4, labels.size());
  auto* logs = h.page.findChild<QWidget*>(QStringLiteral("showLogs"));
  const QRect logs0 = logs->geometry();
  const QRect list0 = h.list().geometry();
  QList<QRect> before;
  for (QLabel* l : labels) before << l->geometry();
  h.page.resize.growX = 40;
  h.page.resize.growY = 30;
  h.page.RelayoutControls();
  EXPECT_EQ(list0.adjusted(0, 0, 40, 30), h.list().geometry());
  EXPECT_EQ(before[0].translated(0, 30).adjusted(0, 0, 40, 0), labels[0]->geometry());  // 1098
  EXPECT_EQ(before[2].translated(0, 30).adjusted(0, 0, 40, 0), labels[2]->geometry());  // 1044
  EXPECT_EQ(before[1].translated(0, 30), labels[1]->geometry());                        // 1099
  EXPECT_EQ(before[3].translated(0, 30), labels[3]->geometry());                        // 1045
  // The self-test controls keep to the bottom right corner.
  EXPECT_EQ(logs0.translated(40, 30), logs->geometry());
}

TEST(CHealth, LoopDeviceHasNoSmart) {
  KVX_ATTACH_LOOP(loop, 16 * 1024 * 1024);
  LinuxDiskSystem system({loop.device()});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  HealthPage h(table.records[0]);
  h.page.Refresh(true);
  h.Screenshot("health_page_loop");
  EXPECT_EQ(0, h.list().ItemCount());
  EXPECT_EQ((QStringList{"n/a", "n/a"}), h.Values());
}

}  // namespace
}  // namespace kvx
