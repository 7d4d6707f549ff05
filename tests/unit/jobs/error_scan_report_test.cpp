#include "jobs/error_scan_report.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/fakes/fake_disk.h"
#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

TEST(ErrorScanTexts, ValuesAsThePageShowsThem) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {ScanPositionText(0, 512), "0 MB"},
      {ScanPositionText(2047, 512), "0 MB"},
      {ScanPositionText(2048, 512), "1 MB"},
      // The disk's own sector size: 256 sectors of 4096 bytes are 1 MiB.
      {ScanPositionText(256, 4096), "1 MB"},
      // 4 TB and beyond: no 32-bit wrap.
      {ScanPositionText(7814037167, 512), "3815447 MB"},
      {ScanSpeedText(41 * 1024 + 307, false), "41.3 MB/秒"},
      {ScanSpeedText(41 * 1024 + 307, true), "n/a"},
      {ElapsedText(0), "0:00"},
      {ElapsedText(59), "0:59"},
      {ElapsedText(61), "1:01"},
      {ElapsedText(3 * 3600 + 5), "180:05"},  // minutes are not wrapped into hours
      {DamagedShareText(3, 2500), "0.1 %"},
      {DamagedShareText(0, 2500), "0.0 %"},
      {DamagedShareText(2496, 2496), "100.0 %"},
      {FailedReadText(0, 512), "错误在： 0 MB (LBA 0)"},
      {FailedReadText(13749394000, 512), "错误在： 6713571 MB (LBA 13749394000)"},
      {FailedReadText(1000, 4096), "错误在： 3 MB (LBA 1000)"},
      {BlockSizeCaption(401, 512), " = 200 KB"},
      {BlockSizeCaption(19998, 512), " = 9999 KB"},
      {BlockSizeCaption(20000, 512), " = 9 MB"},       // 10,000 KB on, in MB
      {BlockSizeCaption(3125628, 512), " = 1526 MB"},  // a 4 TB disk
      {BlockSizeCaption(2500, 4096), " = 9 MB"},
      {BlockSizeCaption(1, 512), " = 0 KB"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got);
}

TEST(ErrorScanTexts, DecimalPointWhateverTheLocale) {
  KVX_USE_DECIMAL_COMMA_LOCALE();
  EXPECT_EQ("0.1 %", DamagedShareText(3, 2500));
  EXPECT_EQ("41.3 MB/秒", ScanSpeedText(41 * 1024 + 307, false));
}

TEST(ErrorScanRefusal, OnlyADiskWithSectorsAndAHandleIsScanned) {
  DriveRecord open;
  open.handle = std::make_shared<test::FakeDisk>(8, 512);
  open.sectorCount = 8;
  open.bytesPerSector = 512;
  DriveRecord closed = open;
  closed.handle.reset();
  DriveRecord empty = open;
  empty.sectorCount = 0;
  EXPECT_EQ("", ErrorScanRefusal(&open));
  EXPECT_EQ("没有磁盘，无法扫描！", ErrorScanRefusal(nullptr));
  EXPECT_EQ("磁盘无法打开，无法扫描！", ErrorScanRefusal(&closed));
  EXPECT_EQ("磁盘为空，无法扫描！", ErrorScanRefusal(&empty));
}

TEST(ErrorScanReport, ByteForByte) {
  ErrorScanTexts texts;
  texts.position = "256 MB";
  texts.speed = "120.5 MB/秒";
  texts.elapsed = "0:07";
  texts.damagedShare = "0.1 %";
  const std::vector<FailedReadRow> rows = {{"1", "错误在： 102 MB (LBA 210128)"},
                                           {"2", "错误在： 153 MB (LBA 315000)"}};
  EXPECT_EQ(
      "Korvex Pro: QEMU HARDDISK 扫描错误\r\n"
      "\r\n"
      "扫描数据       ：256 MB\r\n"
      "损坏的块：0.1 %\r\n"
      "已过去的时间   : 0:07\r\n"
      "1  错误在： 102 MB (LBA 210128)\r\n"
      "2  错误在： 153 MB (LBA 315000)\r\n",
      ErrorScanReport("QEMU HARDDISK", texts, rows));
  // Before any scan: the values' dashes and no rows.
  EXPECT_EQ(
      "Korvex Pro:  扫描错误\r\n"
      "\r\n"
      "扫描数据       ：-\r\n"
      "损坏的块：-\r\n"
      "已过去的时间   : -\r\n",
      ErrorScanReport("", ErrorScanTexts{}, {}));
}

}  // namespace
}  // namespace kvx
