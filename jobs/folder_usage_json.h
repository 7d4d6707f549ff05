// The Folder Usage walk as the `result` of a JSON report.
#pragma once

#include <QJsonObject>

#include "jobs/folder_usage_result.h"

namespace kvx {

// Levels of folders below the root that the JSON lists; a folder at the
// last level keeps its sums and says "truncated" instead of listing its
// sub-folders (JSON readers and validators nest only so deep).
inline constexpr int kUsageJsonDepth = 32;

// roots, bytes, files, folders, unreadable_folders, completed, depth_limit
// and root: the walked root (or, for several, a node named "" holding
// them), each node with name, bytes, files, folders, unreadable, complete
// and children.
QJsonObject JsonReport(const UsageTree& tree);

}  // namespace kvx
