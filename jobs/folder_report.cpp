#include "jobs/folder_report.h"

#include <utility>
#include <vector>

#include "jobs/folder_text.h"
#include "text/report_text.h"

namespace kvx {

std::string FolderSizeCell(const UsageNode& node, Wording wording) {
  if (!node.sizeKnown) return {};
  // Nothing in it was counted, so the mark stands for its size (and fits the column).
  return node.unreadable ? wording(KVX_TRANSLATE_NOOP("kvx", "无法读取")) : FolderSizeText(node.bytes, wording);
}

std::string FolderScanStatus(const UsageTree& tree, Wording wording) {
  const UsageCounts& c = tree.totals;
  std::string status = FolderStatusText(c.bytes, c.files, c.folders, c.unreadableFolders, wording);
  if (tree.failure != 0) status += wording(KVX_TRANSLATE_NOOP("kvx", "，")) + FolderFailureText(tree.failure, wording);
  return status;
}

std::string FolderUsageReport(std::string_view model, std::string_view statusLine,
                              const UsageNode& top) {
  std::string report = ReportTitle(model, "文件夹占用率");
  AppendReportLine(report, {statusLine});
  AppendReportLine(report);
  // Pre-order with a stack of its own: a tree may be thousands of levels deep.
  std::vector<std::pair<const UsageNode*, size_t>> pending;
  for (auto it = top.children.rbegin(); it != top.children.rend(); ++it) pending.emplace_back(&*it, 0);
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    AppendReportLine(report,
                     {std::string(depth, ' '), VisibleName(node->name), "\t", FolderSizeCell(*node)});
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      pending.emplace_back(&*it, depth + 1);
  }
  return report;
}

std::string TextReport(const UsageTree& tree) {
  return FolderUsageReport(tree.model, FolderScanStatus(tree), tree.top);
}

}  // namespace kvx
