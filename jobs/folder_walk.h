// The Folder Usage walk: every mounted volume of a disk, folder by folder,
// into a tree of nodes that the page shows once the walk has left it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/job_state.h"
#include "jobs/progress_sink.h"

namespace kvx {

class FolderReader;

// One folder: a volume (its mount point as name) or a folder below one.
struct FolderNode {
  std::string name;  // as shown: see VisibleName
  FolderNode* parent = nullptr;
  int32_t row = 0;  // its index among its parent's children
  // The sub-folders in case-insensitive order; never resized once walked into.
  std::vector<FolderNode> children;
  uint64_t totalBytes = 0;  // files in it and below it
  bool sizeKnown = false;   // false while walking and where a stop interrupted it
  bool unreadable = false;  // it could not be opened or listed: nothing in it counted
};

// Progress code of every report (the detail is 1 for "no bytes found").
constexpr int kFolderProgress = 0;

// The walk's record, shared by the page and its worker.
struct FolderScanJob {
  std::atomic<int> state{kStateIdle};
  std::vector<std::string> volumeRoots;  // the mount points to walk, in volume order
  FolderReader* reader = nullptr;
  ProgressSink progress;
  int64_t fileCount = 0;
  int64_t folderCount = 0;        // every folder below a volume root
  uint64_t totalBytes = 0;        // a file with several links counts once
  int64_t unreadableFolders = 0;  // the folders marked unreadable in the tree
  int error = 0;                  // errno of a walk that could not go on (kStateFailed)
  uint64_t usedBytes = 0;         // space in use on the volumes, measured at the start
  FolderNode tree;                // its children are the volumes
};

// The mount points of a disk's volumes, each once, in volume order.
std::vector<std::string> FolderVolumeRoots(const std::vector<std::string>& mountPoints);

// Clears the counts and the tree for a new walk.
void ResetFolderScan(FolderScanJob& job);

// Walks job.volumeRoots into job.tree, holding a bounded number of open
// folders at any depth; returns job.state at the end (kStateCompleted,
// kStateStopRequested after a stop, or kStateFailed with job.error when
// the process ran out of descriptors or memory).
int FolderScanWorker(FolderScanJob* job);

}  // namespace kvx
