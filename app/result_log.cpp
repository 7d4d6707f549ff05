#include "app/result_log.h"

#include <cstdio>

#include "text/gbk_text.h"

namespace kvx {
namespace {

// Pages 0 (Benchmark) to 6 (File Benchmark) have a report; the Disk Monitor
// and the AAM page have none.
constexpr int32_t kLastPageWithReport = 6;
constexpr size_t kMinLogPathLength = 2;

}  // namespace

TestDoneOutcome HandleTestDone(LaunchOptions& options, const PageReportBuilder& buildReport,
                               const LogFileWriter& writeFile) {
  if (options.logWritten) return {};
  options.logWritten = true;
  if (options.logPath.size() >= kMinLogPathLength) {
    std::string report;
    if (options.function >= 0 && options.function <= kLastPageWithReport)
      report = buildReport(options.function);
    writeFile(options.logPath, Utf8ToGbk(report));
  }
  return {1, options.quitAfterRun};
}

bool WriteLogFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace kvx
