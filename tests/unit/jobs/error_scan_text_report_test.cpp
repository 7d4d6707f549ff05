// The error scan's text report as a function of its result: the same bytes
// the page's texts give, for results made by hand.
#include <gtest/gtest.h>

#include "jobs/error_scan_report.h"

namespace kvx {
namespace {

// A scan of blocks of 300 sectors, the first `done` of them finished.
ScanResult Scanned(int32_t blocks, int32_t done, std::vector<uint64_t> failed, uint32_t sector = 512) {
  ScanResult r;
  r.model = "QEMU HARDDISK";
  r.sectorBytes = sector;
  r.blocks.resize(static_cast<size_t>(blocks));
  for (int32_t i = 0; i < blocks; ++i) {
    ScanBlock& b = r.blocks[static_cast<size_t>(i)];
    b.lba = static_cast<uint64_t>(i) * 300;
    b.sectors = 300;
    if (i < done) {
      b.state = ScanBlockState::kGood;
      b.sectorsRead = 300;
      b.readUs = 1250;  // 150 KB in 1.25 ms: 120,000 KB/s
    }
  }
  r.blocksDone = done;
  for (uint64_t lba : failed) {
    r.blocks[lba / 300].state = ScanBlockState::kDamaged;
    ++r.blocksDamaged;
  }
  r.failedReads = std::move(failed);
  r.position = static_cast<uint64_t>(done) * 300;
  r.elapsedUs = 65'999'999;
  return r;
}

TEST(ErrorScanTextReport, ByteForByteFromTheResult) {
  struct Case {
    const char* what;
    ScanResult result;
    std::string report;
  };
  const Case cases[] = {
      {"before the first block: dashes, no rows", Scanned(2500, 0, {}),
       "Korvex Pro: QEMU HARDDISK 扫描错误\r\n\r\n"
       "扫描数据       ：-\r\n"
       "损坏的块：-\r\n"
       "已过去的时间   : -\r\n"},
      {"completed with two failed reads", Scanned(2500, 2500, {210128, 315000}),
       "Korvex Pro: QEMU HARDDISK 扫描错误\r\n\r\n"
       "扫描数据       ：366 MB\r\n"
       "损坏的块：0.1 %\r\n"
       "已过去的时间   : 1:05\r\n"
       "1  错误在： 102 MB (LBA 210128)\r\n"
       "2  错误在： 153 MB (LBA 315000)\r\n"},
      {"4096-byte sectors, halfway", Scanned(2496, 1248, {2000}, 4096),
       "Korvex Pro: QEMU HARDDISK 扫描错误\r\n\r\n"
       "扫描数据       ：1462 MB\r\n"
       "损坏的块：0.0 %\r\n"
       "已过去的时间   : 1:05\r\n"
       "1  错误在： 7 MB (LBA 2000)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.report, TextReport(c.result));
    EXPECT_EQ(ErrorScanReport(c.result.model, ScanTexts(c.result), FailedReadRows(c.result)),
              TextReport(c.result));
  }
}

// The page's values: the speed of the last finished block, n/a in quick mode.
TEST(ErrorScanTextReport, ValuesOfTheLastFinishedBlock) {
  ScanResult r = Scanned(2500, 10, {});
  r.blocks[9].readUs = 2500;
  r.blocks[9].sectorsRead = 128;  // 64 KB in 2.5 ms
  EXPECT_EQ("25.0 MB/秒", ScanTexts(r).speed);
  EXPECT_EQ("1 MB", ScanTexts(r).position);
  r.quick = true;
  EXPECT_EQ("n/a", ScanTexts(r).speed);
  EXPECT_EQ("-", ScanTexts(Scanned(0, 0, {})).damagedShare);
}

}  // namespace
}  // namespace kvx
