#include "jobs/folder_usage_result.h"

#include <utility>

namespace kvx {

UsageNode::~UsageNode() {
  if (children.empty()) return;
  // Each folder taken off the pile leaves its sub-folders there, so no
  // destructor below this one has children of its own.
  std::vector<UsageNode> pile = std::move(children);
  while (!pile.empty()) {
    UsageNode last = std::move(pile.back());
    pile.pop_back();
    for (UsageNode& child : last.children) pile.push_back(std::move(child));
    last.children.clear();
  }
}

}  // namespace kvx
