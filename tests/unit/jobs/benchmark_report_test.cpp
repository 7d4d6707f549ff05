#include "jobs/benchmark_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "text/gbk_text.h"
#include "jobs/benchmark_result.h"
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

// A result whose 200 rates lie within whole KB/s: one at low, one at high,
// the rest at mid.
BenchmarkResult ResultOfRates(int32_t low, int32_t high, int32_t mid, size_t count) {
  BenchmarkResult r;
  r.model = "ST380011A";
  for (size_t i = 0; i < count; ++i) {
    const int32_t kbps = i == 0 ? low : i == 1 ? high : mid;
    r.transfer.samples.push_back({i * 1000, i * 0.5, kbps * 1024.0 + 512});
  }
  return r;
}

// The report of a result holds what the page shows of it: minimum and
// maximum once a sample exists, each other figure once its phase completed.
TEST(BenchmarkTextReport, FromTheResult) {
  // 42291 + 60006 + 198 × 51408 = 200 × 51405 + 81: the remainder is dropped.
  BenchmarkResult completed = ResultOfRates(42291, 60006, 51408, 200);
  completed.transfer.completed = true;
  completed.access.completed = true;
  completed.access.averageMicroseconds = 14750;
  completed.burstCompleted = true;
  completed.burstBytesPerSecond = 100762 * 1024.0;
  completed.cpuReadings = 2;
  completed.cpuPercent = 3.5;

  BenchmarkResult stopped = ResultOfRates(20480, 30720, 25600, 57);
  stopped.model = "";
  stopped.mode = kModeWrite;

  BenchmarkResult noCpuReading = completed;
  noCpuReading.cpuReadings = 0;
  noCpuReading.cpuPercent = 0;
  noCpuReading.access.completed = false;
  noCpuReading.burstCompleted = false;

  const struct {
    const char* what;
    const BenchmarkResult& result;
    BenchmarkTexts texts;
  } cases[] = {
      {"completed", completed,
       {"41.3 MB/秒", "58.6 MB/秒", "50.2 MB/秒", "14.8 ms", "98.4 MB/秒", "3.5%"}},
      {"stopped in the transfer rate", stopped, {"20.0 MB/秒", "30.0 MB/秒", "", "", "", ""}},
      {"failed in the access time, no CPU reading", noCpuReading,
       {"41.3 MB/秒", "58.6 MB/秒", "50.2 MB/秒", "", "", "n/a"}},
      {"nothing measured", BenchmarkResult{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BenchmarkTexts t = BenchmarkTextsOf(c.result);
    EXPECT_EQ(c.texts.minimum, t.minimum);
    EXPECT_EQ(c.texts.maximum, t.maximum);
    EXPECT_EQ(c.texts.average, t.average);
    EXPECT_EQ(c.texts.accessTime, t.accessTime);
    EXPECT_EQ(c.texts.burstRate, t.burstRate);
    EXPECT_EQ(c.texts.cpuUsage, t.cpuUsage);
    EXPECT_EQ(BenchmarkReport(c.result.model, c.result.mode, c.texts), TextReport(c.result));
  }
  EXPECT_EQ(kCompletedReadReport, TextReport(completed));
}

}  // namespace
}  // namespace kvx
