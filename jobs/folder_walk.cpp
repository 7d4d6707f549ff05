#include "jobs/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/folder_reader.h"

namespace kvx {

namespace {

// Open folders held at most: the volume's root and the deepest ones of the
// path being walked; the others are opened again on the way back up.
constexpr size_t kHeldFolders = 32;

// Errors of the process, not of a folder: releasing descriptors may cure them.
bool OutOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                  : static_cast<unsigned char>(c);
    };
    return lower(x) < lower(y);
  });
}

struct FileIdHash {
  size_t operator()(const FileId& id) const {
    return std::hash<uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

// One folder of the path being walked.
struct Frame {
  UsageNode* node = nullptr;
  int fd = -1;                     // -1 while released or where it could not be opened again
  FileId id;                       // recorded when its descriptor is released
  std::vector<std::string> names;  // the raw names of node->children, in their order
  size_t next = 0;                 // the child to walk next
  // Its files and those of the children walked so far.
  uint64_t bytes = 0;
  int64_t files = 0;
  int64_t folders = 0;
};

enum class WalkEnd { kDone, kStopped, kFailed };

class Walk {
 public:
  Walk(FolderReader& reader, UsageCounts& totals, RunFeed<UsageCounts>& feed)
      : reader_(reader), totals_(totals), feed_(feed) {}

  // Walks a volume from its open root folder (-1: it could not be opened),
  // which it closes.
  WalkEnd Volume(UsageNode& volume, int fd) {
    if (fd < 0) {
      Unreadable(volume);
      return WalkEnd::kDone;
    }
    firstHeld_ = 1;
    Enter(volume, fd);
    while (!stack_.empty() && error_ == 0) {
      Frame& top = stack_.back();
      if (top.next == top.names.size()) {
        Leave();
        continue;
      }
      if (feed_.StopRequested()) {
        CloseAll();
        return WalkEnd::kStopped;
      }
      const size_t i = top.next++;
      UsageNode& child = top.node->children[i];
      const int childFd =
          top.fd < 0 ? -1 : OpenWithRoom([&] { return reader_.OpenChild(top.fd, top.names[i]); });
      if (childFd >= 0) {
        Enter(child, childFd);
      } else if (top.fd >= 0 && errno == EXDEV) {
        child.sizeKnown = true;  // it became a mount point after it was listed
      } else if (error_ == 0) {
        Unreadable(child);
      }
    }
    if (error_ == 0) return WalkEnd::kDone;
    CloseAll();
    return WalkEnd::kFailed;
  }

  int error() const { return error_; }

 private:
  // Counts and lists the open folder of node and makes it the deepest frame.
  void Enter(UsageNode& node, int fd) {
    FolderListing listing;
    if (!reader_.List(fd, listing)) {
      reader_.Close(fd);
      Unreadable(node);
      return;
    }
    uint64_t bytes = listing.fileBytes;
    int64_t files = listing.fileCount;
    for (const LinkedFile& file : listing.linkedFiles) {
      if (!linked_.insert(file.id).second) continue;
      ++files;
      bytes += file.bytes;
    }
    const auto folders = static_cast<int64_t>(listing.folders.size());
    totals_.bytes += bytes;
    totals_.files += files;
    totals_.folders += folders;
    feed_.Offer(totals_);

    std::stable_sort(listing.folders.begin(), listing.folders.end(), LessIgnoringCase);
    node.children.resize(listing.folders.size());
    for (size_t i = 0; i < listing.folders.size(); ++i) {
      node.children[i].name = listing.folders[i];
      node.children[i].parent = &node;
      node.children[i].row = static_cast<int32_t>(i);
    }
    stack_.push_back({&node, fd, {}, std::move(listing.folders), 0, bytes, files, folders});
    ++held_;
    while (held_ > limit_ && ReleaseShallowest()) {
    }
  }

  // Ends the deepest frame, its parent open again for its next child.
  void Leave() {
    Frame& done = stack_.back();
    done.node->bytes = done.bytes;
    done.node->files = done.files;
    done.node->folders = done.folders;
    done.node->sizeKnown = true;
    if (stack_.size() > 1) {
      const size_t parent = stack_.size() - 2;
      stack_[parent].bytes += done.bytes;
      stack_[parent].files += done.files;
      stack_[parent].folders += done.folders;
      if (parent < firstHeld_) {
        if (parent > 0) {
          stack_[parent].fd = Reopen(parent);
          if (stack_[parent].fd >= 0) ++held_;
        }
        firstHeld_ = std::max<size_t>(parent, 1);
      }
    }
    if (done.fd >= 0) {
      reader_.Close(done.fd);
      --held_;
    }
    stack_.pop_back();
  }

  // The released folder of frame k opened again: the ".." of the folder
  // below it, or else name by name down from the volume's root, each
  // checked to be the folder it was; -1 where one has moved away.
  int Reopen(size_t k) {
    const int below = stack_[k + 1].fd;
    if (below >= 0) {
      const int up = OpenWithRoom([&] { return reader_.OpenParent(below); });
      if (IsFolder(up, stack_[k].id)) return up;
    }
    int fd = stack_[0].fd;
    for (size_t level = 1; level <= k && fd >= 0 && error_ == 0; ++level) {
      const std::string& name = stack_[level - 1].names[stack_[level - 1].next - 1];
      const int next = OpenWithRoom([&] { return reader_.OpenChild(fd, name); });
      if (level > 1) reader_.Close(fd);
      fd = IsFolder(next, stack_[level].id) ? next : -1;
    }
    return error_ == 0 ? fd : -1;
  }

  // Whether fd is open on the folder id; closes it when not.
  bool IsFolder(int fd, const FileId& id) {
    if (fd < 0) return false;
    if (id.inode != 0 && reader_.IdOf(fd) == id) return true;
    reader_.Close(fd);
    return false;
  }

  // Opens through open, releasing held folders while the process is out of
  // descriptors; -1 with errno, and error_ set when none was left to release.
  template <class Open>
  int OpenWithRoom(const Open& open) {
    for (;;) {
      const int fd = open();
      if (fd >= 0 || !OutOfResources(errno)) return fd;
      const int error = errno;
      if (!ReleaseShallowest()) {
        error_ = error;
        return -1;
      }
      limit_ = held_;
    }
  }

  // Closes the shallowest held folder other than the root and the deepest;
  // false when there is none.
  bool ReleaseShallowest() {
    while (firstHeld_ + 1 < stack_.size()) {
      Frame& frame = stack_[firstHeld_++];
      if (frame.fd < 0) continue;
      frame.id = reader_.IdOf(frame.fd);
      reader_.Close(frame.fd);
      frame.fd = -1;
      --held_;
      return true;
    }
    return false;
  }

  void CloseAll() {
    for (const Frame& frame : stack_) {
      if (frame.fd >= 0) reader_.Close(frame.fd);
    }
    stack_.clear();
    held_ = 0;
  }

  // Nothing in it counted, and the walk is done with it.
  void Unreadable(UsageNode& node) {
    node.unreadable = true;
    node.sizeKnown = true;
    ++totals_.unreadableFolders;
  }

  FolderReader& reader_;
  UsageCounts& totals_;
  RunFeed<UsageCounts>& feed_;
  std::vector<Frame> stack_;
  size_t firstHeld_ = 1;  // the frames from 1 up to it are released
  size_t held_ = 0;       // frames with an open descriptor
  size_t limit_ = kHeldFolders;
  int error_ = 0;
  // The files with several links counted so far, each once per walk.
  std::unordered_set<FileId, FileIdHash> linked_;
};

RunOutcome<UsageTree> Ended(UsageTree tree, RunEnd end, int error = 0) {
  RunOutcome<UsageTree> outcome;
  outcome.end = end;
  tree.completed = end == RunEnd::kCompleted;
  if (end == RunEnd::kFailed) {
    tree.failure = error;
    outcome.error = {error, "walk " + tree.roots.front()};
  }
  outcome.result = std::move(tree);
  return outcome;
}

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

RunOutcome<UsageTree> RunUsage(const UsageRequest& request, RunFeed<UsageCounts>& feed) {
  UsageTree tree;
  tree.model = request.model;
  tree.roots = request.roots;
  tree.usedBytes = request.usedBytes;
  FolderReader& reader = *request.reader;
  Walk walk(reader, tree.totals, feed);
  // Bind mounts and further mounts of one filesystem are walked once.
  std::unordered_set<uint64_t> filesystems;
  tree.top.children.reserve(tree.roots.size());
  for (const std::string& root : tree.roots) {
    const int fd = reader.OpenRoot(root);
    if (fd < 0 && OutOfResources(errno)) return Ended(std::move(tree), RunEnd::kFailed, errno);
    if (fd >= 0 && !filesystems.insert(reader.IdOf(fd).device).second) {
      reader.Close(fd);
      continue;
    }
    UsageNode& volume = tree.top.children.emplace_back();
    volume.name = root;
    volume.row = static_cast<int32_t>(tree.top.children.size() - 1);
    const WalkEnd end = walk.Volume(volume, fd);
    if (end == WalkEnd::kStopped) return Ended(std::move(tree), RunEnd::kStopped);
    if (end == WalkEnd::kFailed) return Ended(std::move(tree), RunEnd::kFailed, walk.error());
  }
  // The top holds the roots' sums, as a folder holds its sub-folders'.
  for (const UsageNode& volume : tree.top.children) {
    tree.top.bytes += volume.bytes;
    tree.top.files += volume.files;
    tree.top.folders += volume.folders;
  }
  tree.top.sizeKnown = true;
  feed.Publish(tree.totals);
  return Ended(std::move(tree), RunEnd::kCompleted);
}

}  // namespace kvx
