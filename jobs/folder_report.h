// The Folder Usage page's text report.
#pragma once

#include <string>
#include <string_view>

#include "jobs/folder_walk.h"

namespace kvx {

// The title with the disk's model, the status line, then every folder in
// pre-order: depth blanks, its name, a tab, its size text (empty where the
// walk was interrupted). Lines end in CR LF.
std::string FolderUsageReport(std::string_view model, std::string_view statusLine,
                              const FolderNode& tree);

}  // namespace kvx
