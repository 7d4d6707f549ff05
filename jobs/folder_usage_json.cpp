#include "jobs/folder_usage_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

namespace {

// The node and levels below it, at most levelsLeft (the recursion's bound).
QJsonObject NodeJson(const UsageNode& node, int levelsLeft) {
  QJsonObject json{
      {"name", JsonText(node.name)},
      {"bytes", JsonCount(node.bytes)},
      {"files", JsonCount(static_cast<uint64_t>(node.files))},
      {"folders", JsonCount(static_cast<uint64_t>(node.folders))},
      {"unreadable", node.unreadable},
      {"complete", node.sizeKnown},
  };
  QJsonArray children;
  if (levelsLeft > 0) {
    for (const UsageNode& child : node.children) children.append(NodeJson(child, levelsLeft - 1));
  } else if (!node.children.empty()) {
    json["truncated"] = true;
  }
  json["children"] = children;
  return json;
}

}  // namespace

QJsonObject JsonReport(const UsageTree& tree) {
  QJsonArray roots;
  for (const std::string& root : tree.roots) roots.append(JsonText(root));
  const UsageNode& root = tree.top.children.size() == 1 ? tree.top.children[0] : tree.top;
  return {
      {"roots", roots},
      {"bytes", JsonCount(tree.totals.bytes)},
      {"files", JsonCount(static_cast<uint64_t>(tree.totals.files))},
      {"folders", JsonCount(static_cast<uint64_t>(tree.totals.folders))},
      {"unreadable_folders", JsonCount(static_cast<uint64_t>(tree.totals.unreadableFolders))},
      {"completed", tree.completed},
      {"depth_limit", kUsageJsonDepth},
      {"root", NodeJson(root, kUsageJsonDepth)},
  };
}

}  // namespace kvx
