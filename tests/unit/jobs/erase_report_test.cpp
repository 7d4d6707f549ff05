#include "jobs/erase_report.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

constexpr uint64_t kFourTerabytes = 4'000'000'000'000 / 512;  // sectors, beyond 2^32

TEST(EraseReport, PositionTurnsFromMegabytesToGigabytesAtOneGibibyte) {
  const struct {
    uint64_t sector;
    uint32_t sectorSize;
    const char* text;
  } cases[] = {
      {0, 512, "0 MB"},
      {2'097'151, 512, "1023 MB"},
      {2'097'152, 512, "1 GB"},
      {262'143, 4096, "1023 MB"},
      {262'144, 4096, "1 GB"},
      {kFourTerabytes, 512, "3725 GB"},
      {uint64_t{1} << 40, 4096, "4194304 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, ErasePositionText(c.sector, c.sectorSize)) << c.sector << " × " << c.sectorSize;
}

TEST(EraseReport, ValueTexts) {
  EXPECT_EQ("0.0 MB/s", EraseSpeedText(0));
  EXPECT_EQ("41.3 MB/s", EraseSpeedText(42291));
  EXPECT_EQ("2097152.0 MB/s", EraseSpeedText(2147483647));
  EXPECT_EQ("5/7", PassText(5, 7));
  EXPECT_EQ("49 %", PercentText(49));
}

TEST(EraseReport, ProgressOfThePassAndOfTheRun) {
  EXPECT_EQ(0, PassProgress(0, 1000));
  EXPECT_EQ(50, PassProgress(500, 1000));
  EXPECT_EQ(100, PassProgress(1000, 1000));
  EXPECT_EQ(0, PassProgress(0, 0));
  // 64-bit: position × 100 would not fit in 32 bits, nor the position.
  EXPECT_EQ(50, PassProgress(kFourTerabytes / 2, kFourTerabytes));
  EXPECT_EQ(99, PassProgress(kFourTerabytes - 1, kFourTerabytes));
  EXPECT_EQ(100, PassProgress(kFourTerabytes, kFourTerabytes));

  // From pass 5 of 7, a block of pass 6 at 50 %: 33 + 16.
  EXPECT_EQ(49, RunProgress(1, 3, 50));
  EXPECT_EQ(100, RunProgress(0, 1, 100));
  EXPECT_EQ(99, RunProgress(34, 35, 100));  // 97 + 2
  // A verified zero fill: the write pass done, the read-back half way.
  EXPECT_EQ(75, RunProgress(1, 2, 50));
  EXPECT_EQ(0, RunProgress(0, 0, 50));
}

TEST(EraseReport, LogTexts) {
  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ("[09:05:07]", EraseLogTime(t));
  t.tm_hour = 23;
  EXPECT_EQ("[23:05:07]", EraseLogTime(t));
  EXPECT_EQ("开始 DoD 5220.22-M 删除", EraseStartMessage("DoD 5220.22-M"));
  EXPECT_EQ("通过 3", PassStartMessage(3));
  EXPECT_EQ("错误：0", PassErrorsMessage(0));
  EXPECT_EQ("错误：12", PassErrorsMessage(12));
  EXPECT_EQ("时间：1:05", PassTimeMessage(65));
  EXPECT_EQ("时间：0:00", PassTimeMessage(0));
  EXPECT_EQ("全部时间：61:00", TotalTimeMessage(3660));
  EXPECT_EQ("开始校验", VerifyStartMessage());
  EXPECT_EQ("校验通过", VerifyResultMessage(0));
  EXPECT_EQ("校验错误：3", VerifyResultMessage(3));
}

TEST(EraseReport, ReportHasTitleFiguresVerificationAndTheLog) {
  EraseTexts texts;
  texts.position = "39 MB";
  texts.elapsed = "0:04";
  const std::vector<EraseLogRow> rows = {
      {"[10:00:00]", "开始 全零填充 删除", kLogInformation},
      {"[10:00:00]", "通过 1", kLogInformation},
      {"[10:00:04]", "错误：0", kLogNoIcon},
  };
  const std::string log =
      "[10:00:00]  开始 全零填充 删除\r\n[10:00:00]  通过 1\r\n[10:00:04]  错误：0\r\n";
  const std::string head =
      "Korvex Pro: QEMU HARDDISK 删除\r\n\r\n"
      "删除的数据    ：39 MB\r\n"
      "已过去的时间   : 0:04\r\n";
  EXPECT_EQ(head + log, EraseReport("QEMU HARDDISK", texts, "", rows));
  EXPECT_EQ(head + "校验结果      ：校验错误：2\r\n" + log,
            EraseReport("QEMU HARDDISK", texts, "校验错误：2", rows));
  EXPECT_EQ("Korvex Pro:  删除\r\n\r\n删除的数据    ：-\r\n已过去的时间   : -\r\n",
            EraseReport("", EraseTexts{}, "", {}));
}

}  // namespace
}  // namespace kvx
