// The Error Scan tab driven through its buttons: over an in-memory disk
// and over a loop device with a real image, with bad sectors laid over
// either by a device that fails their reads.
#include "pages/error_scan_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <regex>
#include <thread>

#include "disk/disk_enumeration.h"
#include "jobs/block_partition.h"
#include "jobs/power_scheme.h"
#include "pages/block_map.h"
#include "pages/legend_box.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_disk.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::LoopDisks;
using test::MainWindowStandIn;
using test::SaveScreenshot;
using test::WaitUntil;

constexpr uint32_t kSector = 512;
// 256 MiB: 2,496 blocks of 210 sectors (read as 128 + 82), the last one
// 338 long from sector 523,950 on; the legend's cell is 105 KB.
constexpr uint64_t kDiskSectors = 524288;
constexpr int32_t kDiskBlocks = 2496;
// One bad sector in the second read of block 1000, two in block 1500, the
// first sector of block 2000, one in the second read of the last block.
const std::vector<uint64_t> kBadSectors = {210150, 315005, 315200, 420000, 524100};

// Passes every call to the device, but a read that touches a bad sector
// fails with EIO, as a drive's does; each read takes delayUs longer, and
// reads of two workers at once are counted.
class BadSectorDevice : public DiskHandle {
 public:
  BadSectorDevice(std::shared_ptr<DiskHandle> device, std::vector<uint64_t> bad)
      : device_(std::move(device)), bad_(std::move(bad)) {}

  std::atomic<int> delayUs{0};
  std::atomic<int> inFlight{0};
  std::atomic<int> mostInFlight{0};
  std::atomic<int64_t> reads{0};

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override {
    position_ = offset;
    return device_->Seek(offset);
  }
  int64_t Read(void* buffer, size_t length) override {
    const int now = ++inFlight;
    if (now > mostInFlight) mostInFlight = now;
    ++reads;
    if (delayUs) std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    const uint64_t first = static_cast<uint64_t>(position_) / kSector;
    const uint64_t end = (static_cast<uint64_t>(position_) + length + kSector - 1) / kSector;
    int64_t moved = -1;
    if (std::none_of(bad_.begin(), bad_.end(), [&](uint64_t s) { return s >= first && s < end; })) {
      moved = device_->Read(buffer, length);
      if (moved > 0) position_ += moved;
    }
    --inFlight;
    return moved;
  }
  int64_t Write(const void*, size_t) override { return -1; }
  bool AcceptsScsiCommands() override { return device_->AcceptsScsiCommands(); }
  bool ScsiCommand(ScsiRequest& request) override { return device_->ScsiCommand(request); }
  bool QueryProperties(DeviceProperties& out) override { return device_->QueryProperties(out); }
  int LastError() const override { return EIO; }

 private:
  std::shared_ptr<DiskHandle> device_;
  std::vector<uint64_t> bad_;
  int64_t position_ = 0;
};

// A disk of sectors that stores nothing (it reads as zeros), with bad sectors.
struct FakeScanDrive {
  explicit FakeScanDrive(uint64_t sectors = kDiskSectors, std::vector<uint64_t> bad = kBadSectors)
      : fake(std::make_shared<test::FakeDisk>(1, kSector)),
        device(std::make_shared<BadSectorDevice>(fake, std::move(bad))) {
    fake->SetSparseSize(sectors);
    record.handle = device;
    record.devicePath = fake->Path();
    record.model = "FAKE DISK";
    record.sectorCount = sectors;
    record.bytesPerSector = kSector;
  }
  std::shared_ptr<test::FakeDisk> fake;
  std::shared_ptr<BadSectorDevice> device;
  DriveRecord record;
};

// The page as the main window holds it: its guarded controls and the
// other disk tests' Start buttons.
struct ErrorScanRig {
  explicit ErrorScanRig(DriveRecord* disk) {
    shell.testDone = [this] {
      ++done;
      return 1;
    };
    shell.exclusiveStarts.Assign({window.otherStart(0), page.startButton(), window.otherStart(1)});
    page.HandDisk(disk, &settings);
  }

  bool Running() const { return page.startButton()->text() == QStringLiteral("停止"); }
  bool WaitForDone(int n = 1) {
    return WaitUntil([&] { return done >= n && !Running(); });
  }
  bool GuardHolds() const { return window.Held(); }
  bool GuardReleased() const { return window.Released(); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    QTreeWidget* list = page.failedReads();
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      rows.push_back((list->topLevelItem(r)->text(0) + "|" + list->topLevelItem(r)->text(1)).toStdString());
    return rows;
  }
  int Cells(int32_t state) const {
    int n = 0;
    for (int k = 0; k < kMapCells; ++k) n += page.map()->cell(k) == state;
    return n;
  }

  MainWindowStandIn window;
  ShellState shell;
  AppSettings settings;
  int done = 0;
  CErrorScan page{shell, kResizeErrorScan};
};

std::string ExpectedReport(const std::string& model, const ErrorScanTexts& t,
                           const std::vector<std::string>& rows) {
  std::string report = "Korvex Pro: " + model + " 扫描错误\r\n\r\n" +
                       "扫描数据       ：" + t.position + "\r\n" +
                       "损坏的块：" + t.damagedShare + "\r\n" +
                       "已过去的时间   : " + t.elapsed + "\r\n";
  for (const std::string& row : rows) {
    const size_t bar = row.find('|');
    report += row.substr(0, bar) + "  " + row.substr(bar + 1) + "\r\n";
  }
  return report;
}

TEST(ErrorScanPage, ControlsStandWhereTheTemplatePutsThem) {
  FakeScanDrive drive;
  ErrorScanRig rig(&drive.record);
  CErrorScan& page = rig.page;
  const DialogFontMetrics font = MeasureDialogFont(DialogFont());
  auto at = [&](const ControlRect& r) {
    const ControlRect p = DialogRectToPixels(r, font);
    return QRect(p.left, p.top, p.width, p.height);
  };
  EXPECT_EQ(at({0, 0, 274, 174}), page.map()->geometry());
  EXPECT_EQ(at({0, 176, 275, 33}), page.failedReads()->geometry());
  EXPECT_EQ(at({293, 6, 50, 14}), page.startButton()->geometry());
  EXPECT_EQ(at({291, 24, 52, 10}), page.quickBox()->geometry());
  EXPECT_EQ(QStringLiteral("快速扫描"), page.quickBox()->text());
  const int legendTops[] = {46, 62, 78};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(at({291, legendTops[k], 52, 8}), page.legend(k)->geometry());
  const int valueTops[] = {114, 141, 168, 195};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(at({291, valueTops[k], 56, 10}), page.value(k)->geometry());
    EXPECT_TRUE(page.value(k)->font().bold());
    EXPECT_TRUE(page.value(k)->alignment() & Qt::AlignRight);
    EXPECT_EQ(QStringLiteral("-"), page.value(k)->text());
  }
  QTreeWidget* list = page.failedReads();
  EXPECT_TRUE(list->isHeaderHidden());
  EXPECT_EQ(2, list->columnCount());
  EXPECT_EQ(60, list->columnWidth(0));
  EXPECT_EQ(200, list->columnWidth(1));
  EXPECT_EQ(QAbstractItemView::SingleSelection, list->selectionMode());

  // The legend and the map for this disk.
  EXPECT_EQ(QStringLiteral(" = 105 KB"), page.legend(0)->caption());
  EXPECT_EQ(Rgb(0x80, 0x80, 0x80), page.legend(0)->color());
  EXPECT_EQ(QStringLiteral("好"), page.legend(1)->caption());
  EXPECT_EQ(Rgb(0, 0xFF, 0), page.legend(1)->color());
  EXPECT_EQ(QStringLiteral("损坏"), page.legend(2)->caption());
  EXPECT_EQ(Rgb(0xFF, 0, 0), page.legend(2)->color());
  EXPECT_EQ(kDiskBlocks, rig.Cells(kBlockPending));
  EXPECT_EQ(kMapCells - kDiskBlocks, rig.Cells(kBlockOutside));
  EXPECT_TRUE(page.startButton()->isEnabled());
}

// A completed scan is no failure, however many blocks are damaged: the
// map, the list, the values and the report tell them.
TEST(ErrorScanPage, CompletedScanPaintsTheDamagedBlocksAndListsTheirFirstFailedRead) {
  struct Case {
    const char* what;
    bool quick;
    std::vector<int> damaged;
    std::vector<std::string> rows;
    const char* share;
    const char* position;
  };
  const Case cases[] = {
      {"whole blocks", false, {1000, 1500, 2000, 2495},
       {"1|错误在： 102 MB (LBA 210128)", "2|错误在： 153 MB (LBA 315000)",
        "3|错误在： 205 MB (LBA 420000)", "4|错误在： 255 MB (LBA 524078)"},
       // The position stays at the last block's failed read.
       "0.2 %", "255 MB"},
      // Quick mode reads 128 sectors at a block's start and half a block on
      // (105 sectors for the blocks of 210, 169 for the last one).
      {"quick", true, {1000, 1500, 2000},
       {"1|错误在： 102 MB (LBA 210105)", "2|错误在： 153 MB (LBA 315000)",
        "3|错误在： 205 MB (LBA 420000)"},
       "0.1 %", "256 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeScanDrive drive;
    ErrorScanRig rig(&drive.record);
    rig.page.quickBox()->setChecked(c.quick);
    rig.page.startButton()->click();
    EXPECT_TRUE(rig.Running());
    EXPECT_TRUE(rig.page.startButton()->isEnabled());
    EXPECT_TRUE(rig.GuardHolds());
    ASSERT_TRUE(rig.WaitForDone());
    EXPECT_EQ(QStringLiteral("开始"), rig.page.startButton()->text());
    EXPECT_TRUE(rig.GuardReleased());
    EXPECT_EQ(1, rig.done);
    EXPECT_FALSE(rig.page.LastRunFailed());

    for (int k : c.damaged) EXPECT_EQ(kBlockDamaged, rig.page.map()->cell(k)) << k;
    EXPECT_EQ(static_cast<int>(c.damaged.size()), rig.Cells(kBlockDamaged));
    EXPECT_EQ(kDiskBlocks - static_cast<int>(c.damaged.size()), rig.Cells(kBlockGood));
    EXPECT_EQ(kMapCells - kDiskBlocks, rig.Cells(kBlockOutside));
    EXPECT_EQ(c.rows, rig.Rows());

    const ErrorScanTexts& t = rig.page.texts();
    EXPECT_EQ(c.position, t.position);
    EXPECT_EQ(c.share, t.damagedShare);
    EXPECT_TRUE(std::regex_match(t.elapsed, std::regex(R"(\d+:[0-5]\d)"))) << t.elapsed;
    if (c.quick) {
      EXPECT_EQ("n/a", t.speed);
    } else {
      EXPECT_TRUE(std::regex_match(t.speed, std::regex(R"(\d+\.\d MB/秒)"))) << t.speed;
    }
    EXPECT_EQ(QString::fromStdString(t.damagedShare), rig.page.value(0)->text());
    EXPECT_EQ(QString::fromStdString(t.speed), rig.page.value(1)->text());
    EXPECT_EQ(QString::fromStdString(t.position), rig.page.value(2)->text());
    EXPECT_EQ(QString::fromStdString(t.elapsed), rig.page.value(3)->text());
    std::string report;
    rig.page.AppendReport(report);
    EXPECT_EQ(ExpectedReport("FAKE DISK", t, c.rows), report);
  }
}

// Stop shows "开始" at once and ends the run for the main window once;
// the worker answers at its next read, and the blocks after it stay grey.
// A new start waits for that answer: two workers never read at once.
TEST(ErrorScanPage, StopEndsTheRunAtOnceAndANewStartWaitsForTheWorker) {
  FakeScanDrive drive;
  drive.device->delayUs = 1000;
  ErrorScanRig rig(&drive.record);
  rig.page.startButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return rig.Cells(kBlockGood) >= 20; }, 20000));
  rig.page.startButton()->click();
  EXPECT_FALSE(rig.Running());
  EXPECT_EQ(1, rig.done);
  EXPECT_TRUE(rig.GuardReleased());
  QTest::qWait(100);
  const int painted = rig.Cells(kBlockGood);
  EXPECT_LT(painted, 100);
  EXPECT_EQ(kDiskBlocks - painted, rig.Cells(kBlockPending)) << "later blocks stay grey";
  EXPECT_EQ(1, rig.done) << "the worker's late answer ends nothing";
  EXPECT_FALSE(rig.page.LastRunFailed());

  // Stopped and started again at once, while the worker is in a read.
  drive.device->delayUs = 40000;
  const int64_t before = drive.device->reads;
  rig.page.startButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return drive.device->reads >= before + 3; }, 20000));
  rig.page.startButton()->click();  // stop
  rig.page.startButton()->click();  // start again
  drive.device->delayUs = 0;
  EXPECT_TRUE(rig.Running());
  ASSERT_TRUE(rig.WaitForDone(3));
  EXPECT_EQ(1, drive.device->mostInFlight.load());
  EXPECT_EQ(4, rig.Cells(kBlockDamaged));
  EXPECT_EQ(4u, rig.Rows().size());
  EXPECT_EQ("0.2 %", rig.page.texts().damagedShare);
}

// A disk that cannot be scanned is refused before anything runs, and the
// run counts as failed; the next good scan does not.
TEST(ErrorScanPage, DiskThatCannotBeScannedIsRefused) {
  FakeScanDrive empty(0, {});
  FakeScanDrive good(2500 * 4, {});
  ErrorScanRig rig(&empty.record);
  EXPECT_EQ(kMapCells, rig.Cells(kBlockOutside));
  testing::internal::CaptureStderr();
  rig.page.startButton()->click();
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("磁盘为空，无法扫描！"));
  EXPECT_EQ(1, rig.done);
  EXPECT_TRUE(rig.page.LastRunFailed());
  EXPECT_FALSE(rig.Running());
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_EQ(0, empty.device->reads.load());

  rig.page.HandDisk(&good.record, &rig.settings);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone(2));
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_EQ(kMapCells, rig.Cells(kBlockGood));
}

// A disk change resets the map, the list and the values for the new disk.
TEST(ErrorScanPage, DiskChangeResetsThePage) {
  FakeScanDrive bad;
  FakeScanDrive small(1001000, {});
  ErrorScanRig rig(&bad.record);
  rig.page.startButton()->click();
  ASSERT_TRUE(rig.WaitForDone());
  ASSERT_EQ(4u, rig.Rows().size());
  rig.page.HandDisk(&small.record, &rig.settings);
  EXPECT_TRUE(rig.Rows().empty());
  EXPECT_EQ(2496, rig.Cells(kBlockPending));
  EXPECT_EQ(4, rig.Cells(kBlockOutside));
  EXPECT_EQ(QStringLiteral(" = 200 KB"), rig.page.legend(0)->caption());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(QStringLiteral("-"), rig.page.value(k)->text());
  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(ExpectedReport("FAKE DISK", ErrorScanTexts{}, {}), report);
}

// The program's exit during a scan: the worker, even one waiting for its
// report to be handled, is stopped and joined, nothing more is reported,
// and the governor the scan switched is set back.
TEST(ErrorScanPage, CloseRunEndsARunningScan) {
  FakeScanDrive drive;
  drive.device->delayUs = 1000;
  ErrorScanRig rig(&drive.record);
  test::GovernorTree sys;
  SetPowerSchemeRoot(sys.root());
  rig.page.startButton()->click();
  EXPECT_EQ("performance", sys.Governor());
  ASSERT_TRUE(WaitUntil([&] { return rig.Cells(kBlockGood) > 3; }, 10000));
  // Not handling events for a while leaves the worker blocked in a report.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  rig.page.CloseRun();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ("powersave", sys.Governor());
  EXPECT_EQ(0, drive.device->inFlight.load());
  const int64_t reads = drive.device->reads;
  const int painted = rig.Cells(kBlockGood);
  QTest::qWait(50);
  EXPECT_EQ(reads, drive.device->reads.load()) << "the worker has left";
  EXPECT_EQ(painted, rig.Cells(kBlockGood));
  EXPECT_EQ(0, rig.done);
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
}

TEST(ErrorScanPage, RelayoutGrowsTheMapAndMovesTheListAndTheRightColumn) {
  FakeScanDrive drive;
  ErrorScanRig rig(&drive.record);
  CErrorScan& page = rig.page;
  const QRect map = page.map()->geometry();
  const QRect list = page.failedReads()->geometry();
  const QRect start = page.startButton()->geometry();
  const QRect legend = page.legend(2)->geometry();
  const QRect value = page.value(3)->geometry();
  page.resize = PageResizeState{600, 500, 40, 30};
  page.RelayoutControls();
  EXPECT_EQ(map.adjusted(0, 0, 40, 30), page.map()->geometry());
  EXPECT_EQ(list.translated(0, 30).adjusted(0, 0, 40, 0), page.failedReads()->geometry());
  EXPECT_EQ(start.translated(40, 0), page.startButton()->geometry());
  EXPECT_EQ(legend.translated(40, 0), page.legend(2)->geometry());
  EXPECT_EQ(value.translated(40, 0), page.value(3)->geometry());
  EXPECT_EQ(640, page.resize.baseWidth);
  EXPECT_EQ(530, page.resize.baseHeight);
}

// A real image with an ext4 filesystem on a loop device, its bad sectors
// laid over by the failing device: pictures during and after the scan.
TEST(ErrorScanPageLoop, ScanOfALoopDeviceWithBadSectors) {
  KVX_ATTACH_LOOP(loop, kDiskSectors * kSector);
  ASSERT_TRUE(test::RunCommand("mkfs.ext4 -q -F -L KVXSCAN " + loop.device()));
  LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  DriveRecord& disk = disks.table.records[0];
  ASSERT_EQ(kDiskSectors, disk.sectorCount);
  auto device = std::make_shared<BadSectorDevice>(disk.handle, kBadSectors);
  disk.handle = device;
  // A millisecond a read, so the picture during the scan catches it midway.
  device->delayUs = 1000;
  ErrorScanRig rig(&disk);
  test::SizeAsTabPage(rig.page);
  rig.page.show();

  rig.page.startButton()->click();
  ASSERT_TRUE(WaitUntil([&] { return rig.Cells(kBlockGood) > 1600; }, 60000));
  EXPECT_TRUE(rig.Running());
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("error_scan_page_during")));
  device->delayUs = 0;
  ASSERT_TRUE(rig.WaitForDone());
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_EQ((std::vector<std::string>{
                "1|错误在： 102 MB (LBA 210128)", "2|错误在： 153 MB (LBA 315000)",
                "3|错误在： 205 MB (LBA 420000)", "4|错误在： 255 MB (LBA 524078)"}),
            rig.Rows());
  EXPECT_EQ(4, rig.Cells(kBlockDamaged));
  EXPECT_EQ(kDiskBlocks - 4, rig.Cells(kBlockGood));
  EXPECT_EQ("255 MB", rig.page.texts().position);
  EXPECT_EQ("0.2 %", rig.page.texts().damagedShare);
  EXPECT_EQ(1, device->mostInFlight.load());
  EXPECT_TRUE(SaveScreenshot(rig.page.grab().toImage(), QStringLiteral("error_scan_page_after")));
  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(ExpectedReport(disk.model, rig.page.texts(), rig.Rows()), report);
}

}  // namespace
}  // namespace kvx
