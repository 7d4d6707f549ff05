// What the Folder Usage walk found: the folder tree with every folder's
// size and counts, the totals, and whether the walk got to its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// One folder: a walked root (its path as name) or a folder below one.
struct UsageNode {
  std::string name;  // the kernel's bytes, not necessarily UTF-8: see VisibleName
  // The folder that holds it; null for a walked root.
  UsageNode* parent = nullptr;
  int32_t row = 0;  // its index among its parent's children
  // The sub-folders in case-insensitive order; never resized once walked into.
  std::vector<UsageNode> children;
  uint64_t bytes = 0;       // apparent sizes of the files in it and below it
  int64_t files = 0;        // files in it and below it
  int64_t folders = 0;      // folders below it
  bool sizeKnown = false;   // false while walking and where a stop or failure interrupted it
  bool unreadable = false;  // it could not be opened or listed: nothing in it counted

  UsageNode() = default;
  UsageNode(UsageNode&&) noexcept = default;
  UsageNode& operator=(UsageNode&&) noexcept = default;
  // Frees the folders below level by level: a tree thousands of levels
  // deep must not take as many stack frames.
  ~UsageNode();
};

// The running figures of a walk: what the page's status line shows.
struct UsageCounts {
  uint64_t bytes = 0;  // a file with several links counts once
  int64_t files = 0;
  int64_t folders = 0;            // every folder below a walked root
  int64_t unreadableFolders = 0;  // the folders marked unreadable in the tree
};

struct UsageTree {
  std::string model;               // the disk the report's title names ("" for a folder alone)
  std::vector<std::string> roots;  // the paths asked for, in order
  // Its children are the walked roots (a filesystem met twice is walked once).
  UsageNode top;
  UsageCounts totals;
  uint64_t usedBytes = 0;  // space in use on the volumes at the start; 0 when unknown
  bool completed = false;  // the walk went through every folder
  // Why it could not go on: EMFILE or ENFILE ("too many open files"),
  // ENOMEM; 0 when it completed or was stopped.
  int failure = 0;
};

}  // namespace kvx
