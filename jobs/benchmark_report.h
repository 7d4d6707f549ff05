// The Benchmark page's result texts and its text report, both from the
// run's result.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/benchmark_result.h"
#include "platform/wording.h"

namespace kvx {

// The six result texts as the page shows them; "" for a result that does
// not exist (yet).
struct BenchmarkTexts {
  std::string minimum;
  std::string maximum;
  std::string average;
  std::string accessTime;
  std::string burstRate;
  std::string cpuUsage;
};

// The whole KB/s the page and the report show for a rate.
int32_t RateKBpsOf(double bytesPerSecond);
// "%.1f MB/秒" of a rate in KB/s.
std::string RateText(int32_t kbps, Wording wording = SourceWording);
// "%.1f ms".
std::string AccessTimeText(double ms);
// "%.1f%%" of the mean of the samples; "n/a" when there is no sample.
std::string CpuUsageText(int32_t sum, int32_t samples);

// The report: a title naming the disk, the mode line and the six labelled
// results, every line ending in CR LF. mode is kModeRead or kModeWrite.
std::string BenchmarkReport(const std::string& model, int mode, const BenchmarkTexts& texts);

// The texts of what result holds: the minimum and maximum once a sample
// exists, the other figures once their phase completed.
BenchmarkTexts BenchmarkTextsOf(const BenchmarkResult& result, Wording wording = SourceWording);
// The transfer-rate samples above the disk's link ceiling, and whether
// the burst rate is: what a cache served, since the link carries no more.
int32_t SamplesServedByCache(const BenchmarkResult& result);
bool BurstServedByCache(const BenchmarkResult& result);
// BenchmarkReport of the result's model, mode and texts; then, where a
// rate passed the link's ceiling, the ceiling and what a cache served.
std::string TextReport(const BenchmarkResult& result);

}  // namespace kvx
