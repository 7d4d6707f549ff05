#include "jobs/folder_walk.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_set>

#include "jobs/folder_text.h"
#include "platform/folder_reader.h"

namespace kvx {

namespace {

constexpr auto kProgressPeriod = std::chrono::milliseconds(100);

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                  : static_cast<unsigned char>(c);
    };
    return lower(x) < lower(y);
  });
}

class Walk {
 public:
  explicit Walk(FolderScanJob& job) : job_(job), tick_(std::chrono::steady_clock::now()) {}

  // Fills node from the open folder; false when a stop interrupted it.
  bool Folder(FolderNode& node, int fd) {
    FolderListing listing;
    if (!job_.reader->List(fd, listing)) listing = FolderListing{};
    job_.fileCount += listing.fileCount;
    job_.folderCount += static_cast<int64_t>(listing.folders.size());
    job_.totalBytes += listing.fileBytes;
    Tick();

    std::stable_sort(listing.folders.begin(), listing.folders.end(), LessIgnoringCase);
    node.children.resize(listing.folders.size());
    for (size_t i = 0; i < listing.folders.size(); ++i) {
      node.children[i].name = VisibleName(listing.folders[i]);
      node.children[i].parent = &node;
      node.children[i].row = static_cast<int32_t>(i);
    }
    uint64_t total = listing.fileBytes;
    for (size_t i = 0; i < listing.folders.size(); ++i) {
      if (job_.state.load() == kStateStopRequested) return false;
      FolderNode& child = node.children[i];
      const int childFd = job_.reader->OpenChild(fd, listing.folders[i]);
      // A folder that cannot be opened counts 0 bytes and no children.
      const bool walked = childFd < 0 || Folder(child, childFd);
      if (childFd >= 0) job_.reader->Close(childFd);
      if (!walked) return false;
      child.sizeKnown = true;
      total += child.totalBytes;
    }
    node.totalBytes = total;
    node.sizeKnown = true;
    return true;
  }

 private:
  void Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now - tick_ <= kProgressPeriod) return;
    tick_ = now;
    job_.progress(kFolderProgress, 0);
  }

  FolderScanJob& job_;
  std::chrono::steady_clock::time_point tick_;
};

}  // namespace

std::vector<std::string> FolderVolumeRoots(const std::vector<std::string>& mountPoints) {
  std::vector<std::string> roots;
  for (const std::string& point : mountPoints) {
    if (!point.empty() && std::find(roots.begin(), roots.end(), point) == roots.end()) {
      roots.push_back(point);
    }
  }
  return roots;
}

void ResetFolderScan(FolderScanJob& job) {
  job.fileCount = 0;
  job.folderCount = 0;
  job.totalBytes = 0;
  job.usedBytes = 0;
  job.tree = FolderNode{};
}

int FolderScanWorker(FolderScanJob* job) {
  Walk walk(*job);
  // Bind mounts and further mounts of one filesystem are walked once.
  std::unordered_set<uint64_t> filesystems;
  job->tree.children.reserve(job->volumeRoots.size());
  for (const std::string& root : job->volumeRoots) {
    const int fd = job->reader->OpenRoot(root);
    if (fd >= 0 && !filesystems.insert(job->reader->FilesystemOf(fd)).second) {
      job->reader->Close(fd);
      continue;
    }
    FolderNode& volume = job->tree.children.emplace_back();
    volume.name = VisibleName(root);
    volume.parent = &job->tree;
    volume.row = static_cast<int32_t>(job->tree.children.size() - 1);
    const bool walked = fd < 0 || walk.Folder(volume, fd);
    if (fd >= 0) job->reader->Close(fd);
    if (!walked) return job->state.load();
    volume.sizeKnown = true;
  }
  job->progress(kFolderProgress, job->totalBytes == 0 ? 1 : 0);
  int running = kStateRunning;
  if (!job->state.compare_exchange_strong(running, kStateCompleted)) return job->state.load();
  job->progress(kFolderProgress, 0);
  return kStateCompleted;
}

}  // namespace kvx
