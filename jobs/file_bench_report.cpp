#include "jobs/file_bench_report.h"

#include "text/report_text.h"

namespace kvx {

namespace {

void AppendResults(std::string& report, const std::array<int64_t, kFileBenchSizes>& kbps) {
  for (int k = 0; k < kFileBenchSizes; ++k) {
    const std::string size = k == 0 ? "0.5" : std::to_string(FileBenchTransferBytes(k) / 1024);
    AppendReportLine(report, {size, " KB\t", std::to_string(kbps[k]), " KB/s"});
  }
}

}  // namespace

std::string FileSizeText(int64_t bytes) {
  const int64_t kb = bytes / 1024;
  return kb < 1024 ? std::to_string(kb) + " KB" : std::to_string(kb / 1024) + " MB";
}

std::string FileSizeItemText(int index) { return FileSizeText(FileBenchFileBytes(index)); }

std::string FileBenchReport(const std::string& model, const std::string& driveText,
                            const std::string& fileSizeText,
                            const std::array<int64_t, kFileBenchSizes>& readKBps,
                            const std::array<int64_t, kFileBenchSizes>& writeKBps) {
  std::string report = ReportTitle(model, "文件基准");
  AppendReportLine(report, {"驱动器", driveText});
  AppendReportLine(report);
  AppendReportLine(report, {"文件大小： ", fileSizeText});
  AppendReportLine(report);
  AppendReportLine(report, {"Block size\tRead speed"});
  AppendResults(report, readKBps);
  AppendReportLine(report);
  AppendReportLine(report, {"块大小   \t写入速度   "});
  AppendResults(report, writeKBps);
  return report;
}

std::string TextReport(const FileBenchResult& result) {
  return FileBenchReport(result.model, result.mountPoint, FileSizeText(result.fileSizeBytes),
                         ReadKBps(result), WriteKBps(result));
}

}  // namespace kvx
