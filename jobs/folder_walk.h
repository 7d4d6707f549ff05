// The Folder Usage walk: every mounted volume of a disk (or any folder),
// folder by folder, into a tree that the page shows once the walk has left it.
#pragma once

#include <string>
#include <vector>

#include "jobs/folder_usage_result.h"
#include "jobs/run_feed.h"

namespace kvx {

class FolderReader;

struct UsageRequest {
  std::vector<std::string> roots;  // the folders to walk, in order
  FolderReader* reader = nullptr;
  std::string model;       // copied into the result
  uint64_t usedBytes = 0;  // likewise
};

// The mount points of a disk's volumes, each once, in volume order.
std::vector<std::string> FolderVolumeRoots(const std::vector<std::string>& mountPoints);

// Walks request.roots into the result's tree, holding a bounded number of
// open folders at any depth; snapshots are the running counts. Ends
// completed, stopped (the folders it was in keep no size), or failed with
// the errno when the process ran out of descriptors or memory.
RunOutcome<UsageTree> RunUsage(const UsageRequest& request, RunFeed<UsageCounts>& feed);

}  // namespace kvx
