#include "jobs/benchmark_report.h"

#include "jobs/benchmark_context.h"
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
constexpr const char* kReadModeLine = "读取传输速率        ";
constexpr const char* kWriteModeLine = "写入传输速率       ";

}  // namespace

std::string RateText(int32_t kbps) { return FixedText(kbps / 1024.0, 1) + " MB/秒"; }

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

}  // namespace kvx
