#include "jobs/benchmark_report.h"

#include <cstdio>

#include "jobs/benchmark_context.h"

namespace kvx {

namespace {

constexpr const char* kCrLf = "\r\n";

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

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string RateText(int32_t kbps) { return Format("%.1f MB/秒", kbps / 1024.0); }

std::string AccessTimeText(double ms) { return Format("%.1f ms", ms); }

std::string CpuUsageText(int32_t sum, int32_t samples) {
  // A transfer-rate phase shorter than one sampling period leaves no sample.
  if (samples == 0) return "n/a";
  return Format("%.1f%%", static_cast<double>(sum) / samples);
}

std::string BenchmarkReport(const std::string& model, int mode, const BenchmarkTexts& texts) {
  std::string report = "Korvex Pro: " + model + " 基准" + kCrLf + kCrLf;
  report += (mode == kModeRead ? kReadModeLine : kWriteModeLine);
  report += kCrLf;
  const std::pair<const char*, const std::string*> lines[] = {
      {kMinimumLabel, &texts.minimum},       {kMaximumLabel, &texts.maximum},
      {kAverageLabel, &texts.average},       {kAccessTimeLabel, &texts.accessTime},
      {kBurstRateLabel, &texts.burstRate},   {kCpuUsageLabel, &texts.cpuUsage},
  };
  for (const auto& [label, value] : lines) report += label + *value + kCrLf;
  return report;
}

}  // namespace kvx
