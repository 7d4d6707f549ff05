// The Erase tab driven through its controls: over an in-memory disk, and
// over loop devices with real images for the write-warning dialog, the
// refusal of disks with volumes and the pictures of a run.
#include "pages/erase_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

#include "app/resources.h"
#include "disk/disk_enumeration.h"
#include "jobs/block_partition.h"
#include "jobs/erase_pattern.h"
#include "jobs/power_scheme.h"
#include "jobs/write_warning_text.h"
#include "pages/block_map.h"
#include "pages/write_warning_dialog.h"
#include "platform/guarded_writer.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"
#include "ui/app_settings.h"
#include "ui/guard_controls.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::FakeDiskSystem;
using test::LoopDisks;
using test::MainWindowStandIn;
using test::OnNextDialog;
using test::SaveScreenshot;
using test::WaitUntil;

constexpr uint32_t kSector = 512;
// 41,000 sectors: 2,411 blocks of 17 sectors, the last one 30; the last
// 89 cells are outside the disk.
constexpr uint64_t kDiskSectors = 41000;
constexpr int32_t kDiskBlocks = 2411;

// A blank in-memory disk that the fake machine lets the page write to;
// every transfer takes delayUs longer.
struct FakeEraseDrive {
  FakeEraseDrive() {
    fake->onTransfer = [this](const FakeDisk::Transfer&) {
      if (const int us = delayUs.load()) std::this_thread::sleep_for(std::chrono::microseconds(us));
    };
    record.handle = std::make_shared<FakeDisk>(1, kSector, fake->Path());
    record.devicePath = fake->Path();
    record.model = "FAKE DISK";
    record.sectorCount = kDiskSectors;
    record.bytesPerSector = kSector;
    system.paths = {record.devicePath};
    system.disks[record.devicePath].handle = fake;
  }
  // The writing handle the dialog opens.
  std::shared_ptr<FakeDisk> fake = std::make_shared<FakeDisk>(kDiskSectors, kSector);
  std::atomic<int> delayUs{0};
  DriveRecord record;
  FakeDiskSystem system;
};

void Confirm(CWriteWarningDialog& dialog) {
  dialog.confirmBox()->click();
  dialog.okButton()->click();
}

// The page as the main window holds it: settings, the main window's
// guarded controls and the other disk tests' Start buttons.
struct ErasePageRig {
  ErasePageRig(DriveRecord* disk, DiskSystem* system) {
    shell.system = system;
    // What the main window's disk hand-over does.
    shell.exclusiveStarts.Assign({window.otherStart(0), window.otherStart(1), page.startButton()});
    page.HandDisk(disk, &settings);
    test::SizeAsTabPage(page);
  }

  bool Running() const { return page.startButton()->text() == QStringLiteral("停止"); }
  // Starts a run, confirming the warning.
  void Start() {
    OnNextDialog(Confirm);
    page.startButton()->click();
  }
  bool WaitForEnd(int timeoutMs = 60000) {
    return WaitUntil([&] { return !Running(); }, timeoutMs);
  }
  bool GuardHolds() const { return window.Held(); }
  bool GuardReleased() const { return window.Released(); }
  // Whether the method list, the trackbar and the verify box are all locked.
  bool ChoicesLocked() const {
    return !page.methodList()->isEnabled() && !page.passTrackbar()->isEnabled() &&
           !page.verifyBox()->isEnabled();
  }
  int Cells(int32_t state) const {
    int n = 0;
    for (int k = 0; k < kMapCells; ++k) n += page.map()->cell(k) == state;
    return n;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const EraseLogRow& row : page.logRows()) messages.push_back(row.message);
    return messages;
  }
  std::vector<int> Icons() const {
    std::vector<int> icons;
    for (const EraseLogRow& row : page.logRows()) icons.push_back(row.icon);
    return icons;
  }

  MainWindowStandIn window;
  ShellState shell;
  AppSettings settings;
  CDestroyer page{shell, kResizeErase};
};

// Whether an icon shows anything at all.
bool Drawn(const QIcon& icon) {
  const QImage image = icon.pixmap(12, 12).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

// The pass-time and total-time lines of a run of a few seconds at most.
bool IsShortTime(const std::string& message, const char* label) {
  return std::regex_match(message, std::regex(std::string(label) + "0:0[0-9]"));
}

TEST(ErasePage, MethodChoiceSetsThePassesAndTheTrackbar) {
  FakeEraseDrive drive;
  ErasePageRig rig(&drive.record, &drive.system);
  const struct {
    int index;
    const char* passValue;
    const char* lastPass;
    bool trackbar;
  } cases[] = {
      {2, "1/7", "7", true}, {0, "1/1", "1", false}, {3, "1/35", "35", true}, {1, "1/1", "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    rig.page.methodList()->setCurrentIndex(c.index);
    EXPECT_EQ(QString::fromUtf8(c.passValue), rig.page.passValue()->text());
    EXPECT_EQ(QString::fromUtf8(c.lastPass), rig.page.lastPassLabel()->text());
    EXPECT_EQ(c.trackbar, rig.page.passTrackbar()->isEnabled());
    EXPECT_EQ(1, rig.page.passTrackbar()->minimum());
    EXPECT_EQ(ErasePasses(c.index), rig.page.passTrackbar()->maximum());
    EXPECT_EQ(1, rig.page.passTrackbar()->value());
    EXPECT_EQ(1, rig.page.request().firstPass);
    EXPECT_EQ(c.index, rig.page.request().method);
  }
  QStringList items;
  for (int k = 0; k < rig.page.methodList()->count(); ++k) items << rig.page.methodList()->itemText(k);
  EXPECT_EQ((QStringList{QStringLiteral("全零填充"), QStringLiteral("随机填充"),
                         QStringLiteral("DoD 5220.22-M"), QStringLiteral("Gutmann")}),
            items);
  EXPECT_FALSE(rig.page.verifyBox()->isChecked());
}

// Starting at pass 5 of DoD writes passes 5, 6 and 7, each flushed before
// its end is logged, and shows the run's progress across the three.
TEST(ErasePage, ARunFromAChosenPassLogsEveryPassAndFillsTheMap) {
  FakeEraseDrive drive;
  ErasePageRig rig(&drive.record, &drive.system);
  rig.page.methodList()->setCurrentIndex(kEraseDoD);
  rig.page.passTrackbar()->setValue(5);
  EXPECT_EQ(QStringLiteral("5/7"), rig.page.passValue()->text());
  EXPECT_EQ(5, rig.page.request().firstPass);
  std::vector<std::string> runProgress;
  rig.Start();
  ASSERT_TRUE(rig.Running());
  EXPECT_TRUE(rig.page.startButton()->isEnabled());
  EXPECT_TRUE(rig.ChoicesLocked());
  EXPECT_TRUE(rig.GuardHolds());
  ASSERT_TRUE(WaitUntil([&] {
    // Somewhere in pass 6, half way: (6 − 5) × 100 / 3 + 50 / 3 = 49 %.
    if (rig.page.passValue()->text() == QStringLiteral("6/7") &&
        rig.page.texts().passProgress == "50 %")
      runProgress.push_back(rig.page.texts().runProgress);
    return !rig.Running();
  }));
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_TRUE(rig.page.methodList()->isEnabled());
  EXPECT_TRUE(rig.page.passTrackbar()->isEnabled());
  EXPECT_TRUE(rig.page.verifyBox()->isEnabled());
  EXPECT_TRUE(rig.page.startButton()->isEnabled());
  EXPECT_EQ(QStringLiteral("7/7"), rig.page.passValue()->text());
  for (const std::string& shown : runProgress) EXPECT_EQ("49 %", shown);

  const std::vector<std::string> messages = rig.Messages();
  ASSERT_EQ(11u, messages.size());
  EXPECT_EQ("开始 DoD 5220.22-M 删除", messages[0]);
  for (int pass = 5; pass <= 7; ++pass) {
    const size_t k = 1 + (pass - 5) * 3;
    EXPECT_EQ("通过 " + std::to_string(pass), messages[k]);
    EXPECT_EQ("错误：0", messages[k + 1]);
    EXPECT_TRUE(IsShortTime(messages[k + 2], "时间：")) << messages[k + 2];
  }
  EXPECT_TRUE(IsShortTime(messages[10], "全部时间：")) << messages[10];
  EXPECT_EQ((std::vector<int>{kLogInformation, kLogInformation, kLogNoIcon, kLogNoIcon,
                              kLogInformation, kLogNoIcon, kLogNoIcon, kLogInformation, kLogNoIcon,
                              kLogNoIcon, kLogNoIcon}),
            rig.Icons());
  // Three passes, three flushes, each after all of its pass's writes.
  ASSERT_EQ(3u, drive.fake->flushes().size());
  EXPECT_EQ(static_cast<size_t>(kDiskBlocks) * 3, drive.fake->flushes()[2]);

  const EraseTexts& t = rig.page.texts();
  EXPECT_EQ("20 MB", t.position);
  EXPECT_EQ("0", t.errors);
  EXPECT_EQ("100 %", t.passProgress);
  EXPECT_EQ("100 %", t.runProgress);
  EXPECT_TRUE(std::regex_match(t.speed, std::regex(R"(\d+\.\d MB/s)"))) << t.speed;
  EXPECT_TRUE(std::regex_match(t.elapsed, std::regex(R"(0:0\d)"))) << t.elapsed;
  EXPECT_EQ(100, rig.page.passBar()->value());
  EXPECT_EQ(100, rig.page.runBar()->value());
  EXPECT_EQ(kDiskBlocks, rig.Cells(kBlockGood));
  EXPECT_EQ(kMapCells - kDiskBlocks, rig.Cells(kBlockOutside));

  // The log: a time column, an icon where one is named, the newest row in view.
  QTreeWidget* log = rig.page.log();
  ASSERT_EQ(11, log->topLevelItemCount());
  for (int k = 0; k < 11; ++k) {
    const QTreeWidgetItem* item = log->topLevelItem(k);
    EXPECT_TRUE(std::regex_match(item->text(0).toStdString(), std::regex(R"(\[\d\d:\d\d:\d\d\])")));
    EXPECT_EQ(QString::fromStdString(messages[k]), item->text(1));
    EXPECT_EQ(rig.Icons()[k] != kLogNoIcon, Drawn(item->icon(0))) << k;
  }
  // The time column is 70 pixels, more where the font needs it to show a
  // time beside an icon whole.
  EXPECT_GE(log->columnWidth(0), 70);
  EXPECT_GE(log->columnWidth(0),
            log->fontMetrics().horizontalAdvance(log->topLevelItem(0)->text(0)) + 12);
  EXPECT_EQ(320, log->columnWidth(1));

  std::string report;
  rig.page.AppendReport(report);
  std::string expected = "Korvex Pro: FAKE DISK 删除\r\n\r\n删除的数据    ：20 MB\r\n已过去的时间   : " +
                         t.elapsed + "\r\n";
  for (const EraseLogRow& row : rig.page.logRows()) expected += row.time + "  " + row.message + "\r\n";
  EXPECT_EQ(expected, report);

  // Pass 7 is random; its chunk lies at the start of every block.
  LcgGenerator random;
  std::vector<uint8_t> chunk(17 * kSector);
  for (int pass = 5; pass <= 7; ++pass) ErasePattern(kEraseDoD, pass, chunk, random);
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), drive.fake->content().begin()));
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(),
                         drive.fake->content().begin() + 1000 * 17 * kSector));
}

// Blocks whose writes fail are red, and every pass-end line counts them
// with the error icon; a failed flush is an error of its pass as well.
TEST(ErasePage, WriteErrorsShowAsRedBlocksAndInThePassEndLine) {
  FakeEraseDrive drive;
  const BlockLayout layout = BlockPartition(kDiskSectors);
  for (int block : {3, 1500, kDiskBlocks - 1}) {
    const int64_t at = static_cast<int64_t>(BlockStart(layout, block) * kSector);
    drive.fake->FailWrites(at + 512, at + 1023);
  }
  ErasePageRig rig(&drive.record, &drive.system);
  rig.page.methodList()->setCurrentIndex(kEraseDoD);
  rig.page.passTrackbar()->setValue(6);
  rig.Start();
  ASSERT_TRUE(rig.WaitForEnd());
  EXPECT_EQ(3, rig.Cells(kBlockDamaged));
  for (int block : {3, 1500, kDiskBlocks - 1}) EXPECT_EQ(kBlockDamaged, rig.page.map()->cell(block));
  EXPECT_EQ(kDiskBlocks - 3, rig.Cells(kBlockGood));
  const std::vector<std::string> messages = rig.Messages();
  ASSERT_EQ(8u, messages.size());
  EXPECT_EQ("错误：3", messages[2]);
  EXPECT_EQ(kLogError, rig.Icons()[2]);
  EXPECT_EQ("错误：6", messages[5]);
  EXPECT_EQ(kLogError, rig.Icons()[5]);
  EXPECT_EQ("6", rig.page.texts().errors);
  // The error icon is mostly red.
  const QImage icon = rig.page.log()->topLevelItem(2)->icon(0).pixmap(12, 12).toImage();
  int red = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const QColor c = icon.pixelColor(x, y);
      red += c.alpha() > 128 && c.red() > 2 * c.green();
    }
  EXPECT_GT(red, 40);
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("erase_page_write_errors")));

  FakeEraseDrive flushless;
  flushless.fake->FailFlushes();
  ErasePageRig second(&flushless.record, &flushless.system);
  second.Start();
  ASSERT_TRUE(second.WaitForEnd());
  EXPECT_EQ(kDiskBlocks, second.Cells(kBlockGood));
  ASSERT_EQ(5u, second.Messages().size());
  EXPECT_EQ("错误：1", second.Messages()[2]);
  EXPECT_EQ(kLogError, second.Icons()[2]);
}

// A disk that goes away mid-pass, or that the writing handle finds in use
// at the first write, ends the run with that said in the log and a box,
// and no block shown damaged.
TEST(ErasePage, ADiskGoneOrInUseEndsTheRunSayingSo) {
  const struct {
    const char* what;
    bool inUse;
    std::string lastRow;
  } cases[] = {
      {"gone", false, "磁盘已不可访问（已移除或断开），删除中止。"},
      {"in use", true, "磁盘正在使用中，删除中止。未写入任何数据。"},
  };
  SetUnattended(true);  // the box's text goes to standard error
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEraseDrive drive;
    int transfers = 0;
    drive.fake->onTransfer = [&](const FakeDisk::Transfer&) {
      if (++transfers == 300) drive.fake->FailFromNow(ENODEV);
    };
    if (c.inUse) {
      drive.system.disks[drive.record.devicePath].handle =
          std::make_shared<GuardedWriter>(drive.fake, [] { return true; });
    }
    ErasePageRig rig(&drive.record, &drive.system);
    rig.Start();
    ASSERT_TRUE(rig.WaitForEnd());
    EXPECT_TRUE(rig.GuardReleased());
    ASSERT_FALSE(rig.Messages().empty());
    EXPECT_EQ(c.lastRow, rig.Messages().back());
    EXPECT_EQ(kLogError, rig.Icons().back());
    EXPECT_EQ(0, rig.Cells(kBlockDamaged));
    rig.page.show();
    EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(),
                               QString::fromLatin1(c.inUse ? "erase_page_in_use" : "erase_page_gone")));
  }
  SetUnattended(false);
}

// With the verify box ticked, the last pass is read back: the run's last
// log line says whether every block matched, and so does the report.
TEST(ErasePage, VerificationPassesOrCountsTheBlocksThatDiffer) {
  const struct {
    const char* what;
    std::vector<int> changed;  // blocks changed behind the worker's back
    const char* result;
    int icon;
  } cases[] = {
      {"healthy", {}, "校验通过", kLogInformation},
      {"two blocks changed", {12, kDiskBlocks - 1}, "校验错误：2", kLogError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEraseDrive drive;
    const BlockLayout layout = BlockPartition(kDiskSectors);
    std::atomic<bool> tampered{false};
    // The first read is the read-back's: the pass is done and flushed.
    drive.fake->onTransfer = [&](const FakeDisk::Transfer& t) {
      if (t.write || tampered.exchange(true)) return;
      for (int block : c.changed)
        drive.fake->content()[(BlockStart(layout, block) + 1) * kSector + 7] ^= 0x10;
    };
    ErasePageRig rig(&drive.record, &drive.system);
    rig.page.methodList()->setCurrentIndex(kEraseRandomFill);
    rig.page.verifyBox()->click();
    EXPECT_EQ(1, rig.settings.eraseVerify);
    rig.Start();
    ASSERT_TRUE(rig.WaitForEnd());
    const std::vector<std::string> messages = rig.Messages();
    ASSERT_EQ(7u, messages.size());
    EXPECT_EQ("开始校验", messages[4]);
    EXPECT_TRUE(IsShortTime(messages[5], "全部时间：")) << messages[5];
    EXPECT_EQ(c.result, messages[6]);
    EXPECT_EQ(c.icon, rig.Icons()[6]);
    EXPECT_EQ(static_cast<int>(c.changed.size()), rig.Cells(kBlockDamaged));
    for (int block : c.changed) EXPECT_EQ(kBlockDamaged, rig.page.map()->cell(block));
    EXPECT_EQ(std::to_string(c.changed.size()), rig.page.texts().errors);
    EXPECT_EQ("100 %", rig.page.texts().runProgress);
    std::string report;
    rig.page.AppendReport(report);
    EXPECT_NE(std::string::npos, report.find("\r\n校验结果      ：" + std::string(c.result) + "\r\n"))
        << report;
  }
}

// The verify box shows the setting it was handed and writes it back.
TEST(ErasePage, TheVerifyBoxKeepsItsSetting) {
  FakeEraseDrive drive;
  ErasePageRig rig(&drive.record, &drive.system);
  EXPECT_FALSE(rig.page.verifyBox()->isChecked());
  AppSettings verifying;
  verifying.eraseVerify = 1;
  rig.page.HandDisk(&drive.record, &verifying);
  EXPECT_TRUE(rig.page.verifyBox()->isChecked());
  rig.page.verifyBox()->click();
  EXPECT_EQ(0, verifying.eraseVerify);
  rig.page.verifyBox()->click();
  EXPECT_EQ(1, verifying.eraseVerify);
}

// A stop is answered after the current write: the page stays in its run
// until then, the map keeps what was written, no pass-end line is logged.
TEST(ErasePage, StopDuringAPassKeepsTheMapAndLogsNoPassEnd) {
  FakeEraseDrive drive;
  drive.delayUs = 500;
  ErasePageRig rig(&drive.record, &drive.system);
  rig.Start();
  ASSERT_TRUE(WaitUntil([&] { return rig.Cells(kBlockGood) > 20; }, 10000));
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("erase_page_fake_during")));
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForEnd(10000));
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_TRUE(rig.page.methodList()->isEnabled());
  const int good = rig.Cells(kBlockGood);
  EXPECT_GT(good, 20);
  EXPECT_LT(good, kDiskBlocks);
  EXPECT_EQ(kDiskBlocks - good, rig.Cells(kBlockPending));
  EXPECT_EQ((std::vector<std::string>{"开始 全零填充 删除", "通过 1"}), rig.Messages());
  EXPECT_TRUE(drive.fake->flushes().empty());
  // The worker has left: nothing more is written.
  const size_t writes = drive.fake->transfers().size();
  QTest::qWait(50);
  EXPECT_EQ(writes, drive.fake->transfers().size());
}

// Cancelling the warning leaves the page untouched and writes nothing; on
// a disk the machine calls in use only the error form appears.
TEST(ErasePage, CancellingOrARefusedDiskWritesNothing) {
  for (bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "in use" : "cancelled");
    FakeEraseDrive drive;
    drive.system.disks[drive.record.devicePath].inUse = inUse;
    ErasePageRig rig(&drive.record, &drive.system);
    bool seen = false;
    OnNextDialog([&](CWriteWarningDialog& dialog) {
      seen = true;
      EXPECT_EQ(!inUse, dialog.warningForm());
      dialog.confirmBox()->click();
      EXPECT_EQ(!inUse, dialog.okButton()->isEnabled());
      dialog.reject();
    });
    rig.page.startButton()->click();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(rig.Running());
    EXPECT_TRUE(rig.GuardReleased());
    EXPECT_TRUE(rig.page.logRows().empty());
    EXPECT_EQ(0, rig.Cells(kBlockGood));
    EXPECT_EQ("-", rig.page.texts().position);
    EXPECT_TRUE(drive.fake->transfers().empty());
  }
}

// A disk without sectors is refused with a message before any dialog.
TEST(ErasePage, AnEmptyDiskIsRefusedBeforeTheWarning) {
  FakeEraseDrive drive;
  drive.record.sectorCount = 0;
  ErasePageRig rig(&drive.record, &drive.system);
  bool dialogShown = false;
  // Owned by the page, so it cannot outlive this test.
  auto* watch = new QTimer(&rig.page);
  QObject::connect(watch, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<CWriteWarningDialog*>(QApplication::activeModalWidget())) {
      dialogShown = true;
      dialog->reject();
    }
  });
  watch->start(10);
  rig.page.startButton()->click();
  EXPECT_FALSE(dialogShown);
  EXPECT_FALSE(rig.Running());
  EXPECT_TRUE(rig.page.logRows().empty());
  EXPECT_TRUE(drive.fake->transfers().empty());
}

// The program's exit during an erase: the worker, even one waiting for its
// report to be handled, is stopped and joined, the governor is set back
// and the exclusive writing handle is closed.
TEST(ErasePage, CloseRunEndsARunningErase) {
  FakeEraseDrive drive;
  drive.delayUs = 500;
  test::GovernorTree sys;
  {
    ErasePageRig rig(&drive.record, &drive.system);
    SetPowerSchemeRoot(sys.root());
    rig.Start();
    EXPECT_EQ("performance", sys.Governor());
    ASSERT_TRUE(WaitUntil([&] { return rig.Cells(kBlockGood) > 3; }, 10000));
    // Not handling events for a while leaves the worker blocked in a report.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    rig.page.CloseRun();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ("powersave", sys.Governor());
    // Only the test and the fake machine hold the writing handle now.
    EXPECT_EQ(2, drive.fake.use_count());
    const size_t writes = drive.fake->transfers().size();
    QTest::qWait(50);
    EXPECT_EQ(writes, drive.fake->transfers().size());
    // A page closed during a run is destroyed with nothing left running.
    rig.page.startButton()->click();
    EXPECT_EQ(writes, drive.fake->transfers().size());
  }
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
}

TEST(ErasePage, RelayoutGrowsTheMapAndTheLogAndMovesTheRightColumn) {
  FakeEraseDrive drive;
  ErasePageRig rig(&drive.record, &drive.system);
  CDestroyer& page = rig.page;
  const QRect map = page.map()->geometry();
  const QRect log = page.log()->geometry();
  const QRect start = page.startButton()->geometry();
  const QRect verify = page.verifyBox()->geometry();
  const QRect bar = page.runBar()->geometry();
  page.resize = PageResizeState{600, 500, 40, 30};
  page.RelayoutControls();
  EXPECT_EQ(map.adjusted(0, 0, 40, 30), page.map()->geometry());
  EXPECT_EQ(log.translated(0, 30).adjusted(0, 0, 40, 0), page.log()->geometry());
  EXPECT_EQ(start.translated(40, 0), page.startButton()->geometry());
  EXPECT_EQ(verify.translated(40, 0), page.verifyBox()->geometry());
  EXPECT_EQ(bar.translated(40, 0), page.runBar()->geometry());
  EXPECT_EQ(640, page.resize.baseWidth);
  EXPECT_EQ(530, page.resize.baseHeight);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void FillImage(const test::LoopDevice& loop, uint64_t bytes, char pattern) {
  std::ofstream(loop.image(), std::ios::binary | std::ios::in | std::ios::out)
      << std::string(bytes, pattern);
  // Nothing the kernel read at attach time may hide the new content.
  test::RunCommand("blockdev --flushbufs " + loop.device());
}

// Every kind of volume keeps the erase away: the dialog shows its error
// form, OK can never be pressed, and the image is left as it was.
TEST(ErasePageLoop, EveryDiskWithVolumesIsRefused) {
  const struct {
    const char* what;
    const char* setup;  // run with DEV replaced by the loop device
    bool mount;
  } cases[] = {
      {"a partition table", "printf 'label: gpt\\nsize=4MiB, type=linux\\n' | sfdisk -q DEV", false},
      {"ext4 on a partition", "", false},
      {"ext4 on the whole disk", "mkfs.ext4 -q -F DEV", false},
      {"a swap signature", "mkswap DEV", false},
      {"a mounted filesystem", "mkfs.ext4 -q -F DEV", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KVX_ATTACH_LOOP(loop, 16 << 20);
    if (*c.setup) {
      std::string command = c.setup;
      command.replace(command.find("DEV"), 3, loop.device());
      ASSERT_TRUE(test::RunCommand(command));
    } else {
      ASSERT_TRUE(loop.Partition("label: gpt\nsize=8MiB, type=linux\n"));
      ASSERT_TRUE(test::RunCommand("mkfs.ext4 -q -F " + loop.PartitionPath(1)));
    }
    // Read-only, so that the filesystem itself (its journal, its lazy
    // inode tables) writes nothing the comparison below could take for ours.
    if (c.mount) {
      ASSERT_FALSE(loop.Mount(loop.device(), "ro").empty());
    }
    test::RunCommand("blockdev --flushbufs " + loop.device());
    const std::string before = FileBytes(loop.image());
    {
      LoopDisks disks({loop.device()});
      ASSERT_EQ(1, disks.table.count);
      ErasePageRig rig(&disks.table.records[0], &disks.system);
      bool seen = false;
      OnNextDialog([&](CWriteWarningDialog& dialog) {
        seen = true;
        EXPECT_FALSE(dialog.warningForm());
        EXPECT_EQ(QString::fromUtf8(kErrorCaption), dialog.windowTitle());
        dialog.confirmBox()->click();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.reject();
      });
      rig.page.startButton()->click();
      EXPECT_TRUE(seen);
      EXPECT_FALSE(rig.Running());
      EXPECT_TRUE(rig.page.logRows().empty());
    }
    // The page's handles are closed, so the detach need not wait for them.
    loop.Detach();
    EXPECT_EQ(before, FileBytes(loop.image()));
  }
}

// A blank image: cancelling writes nothing; a confirmed zero fill with
// verification erases it to its last sector and passes. Pictures of the
// page during and after the run.
TEST(ErasePageLoop, ZeroFillOfABlankImageWithVerification) {
  constexpr uint64_t kBytes = 96ull << 20;
  KVX_ATTACH_LOOP(loop, kBytes);
  FillImage(loop, kBytes, '\x5A');
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  ErasePageRig rig(&disk, &disks.system);
  rig.page.show();
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("erase_page_before")));

  OnNextDialog([](CWriteWarningDialog& dialog) {
    EXPECT_TRUE(dialog.warningForm());
    dialog.confirmBox()->click();
    dialog.reject();
  });
  rig.page.startButton()->click();
  EXPECT_FALSE(rig.Running());
  EXPECT_TRUE(rig.page.logRows().empty());

  rig.page.verifyBox()->click();
  rig.Start();
  ASSERT_TRUE(rig.Running());
  const int blocks = BlockPartition(disk.sectorCount).blockCount;
  bool during = false;
  ASSERT_TRUE(WaitUntil([&] {
    if (!during && rig.Cells(kBlockGood) > blocks / 3) {
      during = SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("erase_page_during"));
    }
    return !rig.Running();
  }));
  EXPECT_TRUE(during);
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("erase_page_after")));
  EXPECT_EQ("校验通过", rig.Messages().back());
  EXPECT_EQ(blocks, rig.Cells(kBlockGood));
  // The exclusive handle goes with the run.
  EXPECT_TRUE(WaitUntil([&] { return disks.system.OpenDiskForWriting(disk.devicePath) != nullptr; },
                        5000));

  loop.Detach();
  EXPECT_EQ(std::string(kBytes, '\0'), FileBytes(loop.image()));
}

}  // namespace
}  // namespace kvx
