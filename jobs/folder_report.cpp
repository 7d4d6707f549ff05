#include "jobs/folder_report.h"

#include "jobs/folder_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

void AppendFolder(std::string& report, const FolderNode& node, size_t depth) {
  const std::string size = node.sizeKnown ? FolderSizeText(node.totalBytes) : std::string();
  AppendReportLine(report, {std::string(depth, ' '), node.name, "\t", size});
  for (const FolderNode& child : node.children) AppendFolder(report, child, depth + 1);
}

}  // namespace

std::string FolderUsageReport(std::string_view model, std::string_view statusLine,
                              const FolderNode& tree) {
  std::string report = ReportTitle(model, "文件夹占用率");
  AppendReportLine(report, {statusLine});
  AppendReportLine(report);
  for (const FolderNode& volume : tree.children) AppendFolder(report, volume, 0);
  return report;
}

}  // namespace kvx
