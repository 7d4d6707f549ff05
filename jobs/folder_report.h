// The Folder Usage page's text report.
#pragma once

#include <string>
#include <string_view>

#include "jobs/folder_usage_result.h"
#include "platform/wording.h"

namespace kvx {

// The size text of a folder as the tree shows it: empty where the walk was
// interrupted, "无法读取" where the folder could not be read.
std::string FolderSizeCell(const UsageNode& node, Wording wording = SourceWording);

// The status line of a walk: its counts, and why it did not finish when it failed.
std::string FolderScanStatus(const UsageTree& tree, Wording wording = SourceWording);

// The title with the disk's model, the status line, then every folder below
// top in pre-order: depth blanks, its shown name, a tab, its size cell.
// Lines end in CR LF.
std::string FolderUsageReport(std::string_view model, std::string_view statusLine,
                              const UsageNode& top);

// The report of a walk (or of the one going on, whose tree is not there yet).
std::string TextReport(const UsageTree& tree);

}  // namespace kvx
