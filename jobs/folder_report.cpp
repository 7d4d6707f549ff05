#include "jobs/folder_report.h"

#include "jobs/folder_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

void AppendFolder(std::string& report, const FolderNode& node, size_t depth) {
  AppendReportLine(report, {std::string(depth, ' '), node.name, "\t", FolderSizeCell(node)});
  for (const FolderNode& child : node.children) AppendFolder(report, child, depth + 1);
}

}  // namespace

std::string FolderSizeCell(const FolderNode& node) {
  if (!node.sizeKnown) return {};
  // Nothing in it was counted, so the mark stands for its size (and fits the column).
  return node.unreadable ? "无法读取" : FolderSizeText(node.totalBytes);
}

std::string FolderScanStatus(const FolderScanJob& job) {
  std::string status =
      FolderStatusText(job.totalBytes, job.fileCount, job.folderCount, job.unreadableFolders);
  if (job.state.load() == kStateFailed) status += "，" + FolderFailureText(job.error);
  return status;
}

std::string FolderUsageReport(std::string_view model, std::string_view statusLine,
                              const FolderNode& tree) {
  std::string report = ReportTitle(model, "文件夹占用率");
  AppendReportLine(report, {statusLine});
  AppendReportLine(report);
  for (const FolderNode& volume : tree.children) AppendFolder(report, volume, 0);
  return report;
}

}  // namespace kvx
