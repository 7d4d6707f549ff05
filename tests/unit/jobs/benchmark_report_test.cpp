#include "jobs/benchmark_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "text/gbk_text.h"
#include "jobs/benchmark_context.h"
#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

const char* const kCompletedReadReport =
    "Korvex Pro: ST380011A 基准\r\n"
    "\r\n"
    "读取传输速率        \r\n"
    "最低传输速率          ：41.3 MB/秒\r\n"
    "最高传输速率          ：58.6 MB/秒\r\n"
    "平均传输速率          ：50.2 MB/秒\r\n"
    "存取时间              : 14.8 ms\r\n"
    "突发传输速率          ：98.4 MB/秒\r\n"
    "CPU 占用率            ：3.5%\r\n";

TEST(BenchmarkReport, CompletedReadRunByteForByte) {
  const BenchmarkTexts texts{"41.3 MB/秒", "58.6 MB/秒", "50.2 MB/秒",
                             "14.8 ms",    "98.4 MB/秒", "3.5%"};
  EXPECT_EQ(kCompletedReadReport, BenchmarkReport("ST380011A", kModeRead, texts));
}

TEST(BenchmarkReport, StoppedWriteRunKeepsTheEmptyValues) {
  const BenchmarkTexts texts{"20.0 MB/秒", "30.0 MB/秒", "25.0 MB/秒", "", "", "n/a"};
  EXPECT_EQ(
      "Korvex Pro:  基准\r\n"
      "\r\n"
      "写入传输速率       \r\n"
      "最低传输速率          ：20.0 MB/秒\r\n"
      "最高传输速率          ：30.0 MB/秒\r\n"
      "平均传输速率          ：25.0 MB/秒\r\n"
      "存取时间              : \r\n"
      "突发传输速率          ：\r\n"
      "CPU 占用率            ：n/a\r\n",
      BenchmarkReport("", kModeWrite, texts));
}

// A German desktop's LC_NUMERIC must not turn the stored report's
// "41.3 MB/秒" into "41,3 MB/秒".
TEST(BenchmarkReport, NumbersKeepTheirDotUnderADecimalCommaLocale) {
  KVX_USE_DECIMAL_COMMA_LOCALE();
  const BenchmarkTexts texts{RateText(42291),       RateText(60006), RateText(51405),
                             AccessTimeText(14.75), RateText(100762), CpuUsageText(7, 2)};
  EXPECT_EQ(kCompletedReadReport, BenchmarkReport("ST380011A", kModeRead, texts));
}

// The values line up in a fixed-width font: every label is 24 GBK bytes;
// the mode lines are 20 (read) and 19 (write).
TEST(BenchmarkReport, LabelsAreTwentyFourGbkBytesWide) {
  for (auto [mode, modeWidth] : {std::pair{kModeRead, 20u}, std::pair{kModeWrite, 19u}}) {
    std::istringstream lines(BenchmarkReport("M", mode, BenchmarkTexts{}));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line, '\n');) {
      ASSERT_EQ('\r', line.back());
      line.pop_back();
      all.push_back(line);
    }
    ASSERT_EQ(9u, all.size());
    EXPECT_EQ(modeWidth, GbkWidth(all[2]));
    for (size_t i = 3; i < all.size(); ++i) EXPECT_EQ(24u, GbkWidth(all[i])) << all[i];
  }
}

TEST(BenchmarkTexts, Formats) {
  EXPECT_EQ("41.3 MB/秒", RateText(42291));
  EXPECT_EQ("0.0 MB/秒", RateText(0));
  EXPECT_EQ("2048.0 MB/秒", RateText(2097152));
  EXPECT_EQ("14.8 ms", AccessTimeText(14.75));
  EXPECT_EQ("12.5%", CpuUsageText(25, 2));
  EXPECT_EQ("0.0%", CpuUsageText(0, 3));
  // No sample when the transfer-rate phase was shorter than one period.
  EXPECT_EQ("n/a", CpuUsageText(0, 0));
}

}  // namespace
}  // namespace kvx
