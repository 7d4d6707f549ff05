#include "jobs/benchmark_report.h"

#include <algorithm>

#include "jobs/link_ceiling.h"
#include "jobs/surface_common.h"
#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

// Each label is 24 GBK bytes wide, so the values line up in a fixed-width
// font; the access-time label alone ends in an ASCII colon.
constexpr const char* kMinimumLabel = "最低传输速率          ：";
constexpr const char* kMaximumLabel = "最高传输速率          ：";
constexpr const char* kAverageLabel = "平均传输速率          ：";
constexpr const char* kAccessTimeLabel = "存取时间              : ";
constexpr const char* kBurstRateLabel = "突发传输速率          ：";
constexpr const char* kCpuUsageLabel = "CPU 占用率            ：";
// After the defined lines, only where a rate passed the link's ceiling.
constexpr const char* kLinkLabel = "链路上限              ：";
constexpr const char* kCachedLabel = "来自缓存              ：";
constexpr const char* kReadModeLine = "读取传输速率        ";
constexpr const char* kWriteModeLine = "写入传输速率       ";

}  // namespace

int32_t RateKBpsOf(double bytesPerSecond) { return RateKBps(bytesPerSecond, 1.0); }

std::string RateText(int32_t kbps, Wording wording) {
  return FixedText(kbps / 1024.0, 1) + " " + wording(KVX_TRANSLATE_NOOP("kvx", "MB/秒"));
}

std::string AccessTimeText(double ms) { return FixedText(ms, 1) + " ms"; }

std::string CpuUsageText(int32_t sum, int32_t samples) {
  // A transfer-rate phase shorter than one sampling period leaves no sample.
  if (samples == 0) return "n/a";
  return FixedText(static_cast<double>(sum) / samples, 1) + "%";
}

std::string BenchmarkReport(const std::string& model, int mode, const BenchmarkTexts& texts) {
  std::string report = ReportTitle(model, "基准");
  AppendReportLine(report, {mode == kModeRead ? kReadModeLine : kWriteModeLine});
  const std::pair<const char*, const std::string*> lines[] = {
      {kMinimumLabel, &texts.minimum},       {kMaximumLabel, &texts.maximum},
      {kAverageLabel, &texts.average},       {kAccessTimeLabel, &texts.accessTime},
      {kBurstRateLabel, &texts.burstRate},   {kCpuUsageLabel, &texts.cpuUsage},
  };
  for (const auto& [label, value] : lines) AppendReportLine(report, {label, *value});
  return report;
}

BenchmarkTexts BenchmarkTextsOf(const BenchmarkResult& result, Wording wording) {
  BenchmarkTexts texts;
  const auto& samples = result.transfer.samples;
  if (!samples.empty()) {
    int32_t minimum = RateKBpsOf(samples.front().bytesPerSecond);
    int32_t maximum = minimum;
    int64_t sum = 0;
    for (const RateSample& s : samples) {
      const int32_t rate = RateKBpsOf(s.bytesPerSecond);
      minimum = std::min(minimum, rate);
      maximum = std::max(maximum, rate);
      sum += rate;
    }
    texts.minimum = RateText(minimum, wording);
    texts.maximum = RateText(maximum, wording);
    // The mean of the 200 whole rates, its remainder dropped.
    if (result.transfer.completed) texts.average = RateText(static_cast<int32_t>(sum / kRateSamples), wording);
  }
  if (result.transfer.completed) {
    texts.cpuUsage = result.cpuReadings ? FixedText(result.cpuPercent, 1) + "%" : CpuUsageText(0, 0);
  }
  if (result.access.completed) texts.accessTime = AccessTimeText(result.access.averageMicroseconds / 1000.0);
  if (result.burstCompleted) texts.burstRate = RateText(RateKBpsOf(result.burstBytesPerSecond), wording);
  return texts;
}

int32_t SamplesServedByCache(const BenchmarkResult& result) {
  return static_cast<int32_t>(std::count_if(
      result.transfer.samples.begin(), result.transfer.samples.end(),
      [&](const RateSample& s) { return ServedByCache(s.bytesPerSecond, result.link); }));
}

bool BurstServedByCache(const BenchmarkResult& result) {
  return result.burstCompleted && ServedByCache(result.burstBytesPerSecond, result.link);
}

std::string CachedLines(const BenchmarkResult& result) {
  const int32_t samples = SamplesServedByCache(result);
  const bool burst = BurstServedByCache(result);
  if (samples == 0 && !burst) return {};
  std::string what;
  if (samples > 0)
    what = "传输速率 " + std::to_string(samples) + "/" + std::to_string(result.transfer.samples.size());
  if (burst) what += (what.empty() ? "" : "，") + std::string("突发传输速率");
  std::string lines;
  AppendReportLine(lines, {kLinkLabel, BusLinkText(result.link)});
  AppendReportLine(lines, {kCachedLabel, what});
  return lines;
}

std::string TextReport(const BenchmarkResult& result) {
  return BenchmarkReport(result.model, result.mode, BenchmarkTextsOf(result)) + CachedLines(result);
}

}  // namespace kvx
