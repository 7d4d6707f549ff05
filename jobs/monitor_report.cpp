#include "jobs/monitor_report.h"

#include <cstdio>

#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

constexpr double kNsPerSecond = 1e9;

// The columns, right-aligned under the header's.
std::string Row(const std::string& first, int64_t read, int64_t write, const std::string& reads,
                const std::string& writes) {
  char line[160];
  std::snprintf(line, sizeof line, "%10s %14lld %14lld %9s %9s", first.c_str(),
                static_cast<long long>(read), static_cast<long long>(write), reads.c_str(),
                writes.c_str());
  return line;
}

}  // namespace

std::string MonitorText(const MonitorResult& result) {
  std::string text;
  AppendReportLine(text, {"   seconds   read bytes/s  write bytes/s   reads/s  writes/s"});
  for (const MonitorSample& sample : result.samples) {
    const double seconds = static_cast<double>(sample.timeNs - result.baselineNs) / kNsPerSecond;
    AppendReportLine(text, {Row(FixedText(seconds, 3), sample.total.readBytes,
                                sample.total.writeBytes, std::to_string(sample.total.reads),
                                std::to_string(sample.total.writes))});
  }
  AppendReportLine(text, {Row("peak", result.readPeak, result.writePeak, "", "")});
  return text;
}

}  // namespace kvx
