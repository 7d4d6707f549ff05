#include "jobs/folder_walk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <stop_token>

#include "jobs/folder_report.h"
#include "platform/folder_reader.h"

namespace kvx {
namespace {

// Folders by path ("/v" and below); a folder missing from the map cannot be
// opened (ENOENT), one marked unreadable opens but cannot be listed. Opens
// beyond maxOpen handles fail with EMFILE, as the kernel's do.
class FakeFolderReader : public FolderReader {
 public:
  struct Folder {
    std::vector<std::string> folders;
    std::vector<uint64_t> files;
    bool readable = true;
    uint64_t filesystem = 1;
    std::vector<LinkedFile> linked = {};
    int openError = 0;  // errno of every open
  };
  static Folder Unopenable(int error) {
    Folder folder;
    folder.files = {9};
    folder.openError = error;
    return folder;
  }
  std::map<std::string, Folder> tree;
  // Where a test moved or replaced folders: the ".." of a path, the inode of a path.
  std::map<std::string, std::string> parents;
  std::map<std::string, uint64_t> inodes;
  std::vector<std::string> listed;  // the paths in the order they were listed
  std::function<void(const std::string&)> onList;
  int maxOpen = INT_MAX;
  int openHandles = 0;
  int peakHandles = 0;

  int OpenRoot(const std::string& path) override { return Open(path); }
  int OpenChild(int folder, const std::string& name) override {
    return Open(PathOf(folder) + "/" + name);
  }
  int OpenParent(int folder) override {
    const std::string& path = PathOf(folder);
    const auto moved = parents.find(path);
    return Open(moved != parents.end() ? moved->second : path.substr(0, path.rfind('/')));
  }
  bool List(int folder, FolderListing& out) override {
    const std::string path = PathOf(folder);
    const Folder& f = tree.at(path);
    listed.push_back(path);
    if (onList) onList(path);
    if (!f.readable) return false;
    out.folders = f.folders;
    out.fileCount = static_cast<int32_t>(f.files.size());
    for (uint64_t size : f.files) out.fileBytes += size;
    out.linkedFiles = f.linked;
    return true;
  }
  FileId IdOf(int folder) override {
    const std::string& path = PathOf(folder);
    const auto changed = inodes.find(path);
    const uint64_t rank = static_cast<uint64_t>(std::distance(tree.begin(), tree.find(path))) + 1;
    return {tree.at(path).filesystem, changed != inodes.end() ? changed->second : rank};
  }
  void Close(int folder) override {
    ASSERT_TRUE(folder >= 0 && static_cast<size_t>(folder) < open_.size() && open_[folder]);
    open_[folder] = false;
    --openHandles;
  }

 private:
  const std::string& PathOf(int folder) {
    if (folder < 0 || static_cast<size_t>(folder) >= open_.size() || !open_[folder]) {
      ADD_FAILURE() << "handle " << folder << " is not open";
      static const std::string kNone = "/none";
      return kNone;
    }
    return paths_[folder];
  }
  int Open(const std::string& path) {
    const auto folder = tree.find(path);
    errno = openHandles >= maxOpen       ? EMFILE
            : folder == tree.end()        ? ENOENT
                                          : folder->second.openError;
    if (errno != 0) return -1;
    paths_.push_back(path);
    open_.push_back(true);
    peakHandles = std::max(peakHandles, ++openHandles);
    return static_cast<int>(paths_.size() - 1);
  }
  std::vector<std::string> paths_;
  std::vector<bool> open_;
};

class FolderWalkTest : public ::testing::Test {
 protected:
  RunEnd Run(std::vector<std::string> roots) {
    UsageRequest request;
    request.roots = std::move(roots);
    request.reader = &reader_;
    // Every snapshot passed on, so the last one is the walk's final count.
    RunFeed<UsageCounts> feed(
        stop_.get_token(), [this](UsageCounts counts) { snapshots_.push_back(counts); },
        std::chrono::steady_clock::duration::zero());
    RunOutcome<UsageTree> outcome = RunUsage(request, feed);
    tree_ = std::move(outcome.result);
    error_ = outcome.error;
    return outcome.end;
  }
  void Reset() {
    reader_ = FakeFolderReader{};
    tree_ = UsageTree{};
    snapshots_.clear();
  }
  std::string Report() { return FolderUsageReport("DISK", "STATUS", tree_.top); }

  FakeFolderReader reader_;
  std::stop_source stop_;
  UsageTree tree_;
  RunError error_;
  std::vector<UsageCounts> snapshots_;
};

TEST_F(FolderWalkTest, TotalsCountsOrderMarksAndReport) {
  reader_.tree = {
      {"/v", {{"cache", "Boot", "apps", "Apps", "mnt", "gone"}, {100}}},
      {"/v/apps", {{}, {1, 2}}},
      {"/v/Apps", {{"deep"}, {}}},
      {"/v/Apps/deep", {{}, {4096}}},
      {"/v/Boot", {{}, {}}},
      {"/v/cache", {{}, {}, false}},  // opens, cannot be listed
      {"/v/gone", FakeFolderReader::Unopenable(EACCES)},
      {"/v/mnt", FakeFolderReader::Unopenable(EXDEV)},  // became a mount point: left out, no mark
      {"/w", {{"x"}, {7}, true, 2}},
      // "/w/x" missing: removed since it was listed
  };
  EXPECT_EQ(Run({"/v", "/w"}), RunEnd::kCompleted);
  EXPECT_TRUE(tree_.completed);
  EXPECT_EQ(reader_.openHandles, 0);
  EXPECT_EQ(tree_.totals.files, 5);
  EXPECT_EQ(tree_.totals.folders, 8);
  EXPECT_EQ(tree_.totals.bytes, 100u + 3 + 4096 + 7);
  EXPECT_EQ(tree_.totals.unreadableFolders, 3);
  ASSERT_FALSE(snapshots_.empty());
  EXPECT_EQ(snapshots_.back().bytes, tree_.totals.bytes) << "the last snapshot is the end's count";
  EXPECT_EQ(FolderScanStatus(tree_), "4.11 KB，5 个文件，8 个文件夹，3 个文件夹无法读取");
  EXPECT_EQ(Report(),
            "Korvex Pro: DISK 文件夹占用率\r\n\r\nSTATUS\r\n\r\n"
            "/v\t4.10 KB\r\n"
            " apps\t3 字节\r\n"  // stable: apps stays before Apps
            " Apps\t4.00 KB\r\n"
            "  deep\t4.00 KB\r\n"
            " Boot\t0\r\n"
            " cache\t无法读取\r\n"
            " gone\t无法读取\r\n"
            " mnt\t0\r\n"
            "/w\t7 字节\r\n"
            " x\t无法读取\r\n");
  const UsageNode& volume = tree_.top.children[0];
  const UsageNode& deep = volume.children[1].children[0];
  EXPECT_EQ(deep.parent->parent, &volume);
  EXPECT_EQ(deep.parent->row, 1);
  EXPECT_EQ(volume.parent, nullptr);
  // Each folder's own counts: files in it and below, folders below it.
  EXPECT_EQ(volume.files, 4);
  EXPECT_EQ(volume.folders, 7);
  EXPECT_EQ(volume.children[1].files, 1);
  EXPECT_EQ(volume.children[1].folders, 1);
  EXPECT_EQ(tree_.top.bytes, tree_.totals.bytes);
  EXPECT_EQ(tree_.top.files, tree_.totals.files);
}

TEST_F(FolderWalkTest, AFileWithSeveralLinksCountsOncePerWalk) {
  const LinkedFile twice{{1, 500}, 50}, thrice{{1, 501}, 70}, otherDisk{{2, 500}, 30};
  reader_.tree = {
      {"/v", {{"a", "b"}, {1}, true, 1, {twice}}},
      {"/v/a", {{}, {}, true, 1, {twice, thrice, thrice}}},
      {"/v/b", {{}, {}, true, 1, {otherDisk}}},  // same inode, another filesystem
  };
  EXPECT_EQ(Run({"/v"}), RunEnd::kCompleted);
  EXPECT_EQ(tree_.totals.files, 4);
  EXPECT_EQ(tree_.totals.bytes, 1u + 50 + 70 + 30);
  const UsageNode& volume = tree_.top.children[0];
  EXPECT_EQ(volume.bytes, tree_.totals.bytes);
  EXPECT_EQ(volume.files, 4);
  EXPECT_EQ(volume.children[0].bytes, 70u);  // where it was seen first
  EXPECT_EQ(volume.children[0].files, 1);
}

TEST_F(FolderWalkTest, EachFilesystemOnceAndNothingFoundIsReported) {
  reader_.tree = {
      {"/a", {{}, {}, true, 5}},
      {"/bind", {{}, {}, true, 5}},  // the same filesystem again
      {"/b", {{}, {}, true, 6}},
  };
  EXPECT_EQ(Run(FolderVolumeRoots({"/a", "", "/a", "/bind", "/b", "/missing"})),
            RunEnd::kCompleted);
  EXPECT_EQ(reader_.listed, (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(tree_.roots, (std::vector<std::string>{"/a", "/bind", "/b", "/missing"}));
  ASSERT_EQ(tree_.top.children.size(), 3u);
  EXPECT_EQ(tree_.top.children[2].name, "/missing");
  EXPECT_TRUE(tree_.top.children[2].sizeKnown);
  EXPECT_TRUE(tree_.top.children[2].unreadable);
  EXPECT_EQ(tree_.totals.bytes, 0u);  // "no files found"
}

TEST_F(FolderWalkTest, AStopLeavesInterruptedFoldersWithoutSize) {
  reader_.tree = {
      {"/v", {{"a", "b", "c"}, {1}}},
      {"/v/a", {{}, {10}}},
      {"/v/b", {{"b1", "b2"}, {20}}},
      {"/v/b/b1", {{}, {30}}},
      {"/v/b/b2", {{}, {40}}},
      {"/v/c", {{}, {50}}},
  };
  reader_.onList = [this](const std::string& path) {
    if (path == "/v/b/b1") stop_.request_stop();
  };
  EXPECT_EQ(Run({"/v", "/w"}), RunEnd::kStopped);
  EXPECT_FALSE(tree_.completed);
  EXPECT_EQ(tree_.failure, 0);
  EXPECT_EQ(reader_.listed, (std::vector<std::string>{"/v", "/v/a", "/v/b", "/v/b/b1"}));
  EXPECT_EQ(reader_.openHandles, 0);
  EXPECT_EQ(Report(),
            "Korvex Pro: DISK 文件夹占用率\r\n\r\nSTATUS\r\n\r\n"
            "/v\t\r\n"
            " a\t10 字节\r\n"
            " b\t\r\n"
            "  b1\t30 字节\r\n"
            "  b2\t\r\n"
            " c\t\r\n");
}

// A chain of kDepth folders "d" below "/v", each level also holding a leaf
// folder "z" with a file of (level + 1) bytes, walked after the chain below.
constexpr int kDepth = 400;

std::string Level(int level) {
  std::string path = "/v";
  for (int i = 0; i < level; ++i) path += "/d";
  return path;
}

void MakeChain(FakeFolderReader& reader) {
  for (int level = 0; level <= kDepth; ++level) {
    const std::string path = Level(level);
    reader.tree[path].folders = level < kDepth ? std::vector<std::string>{"d", "z"}
                                               : std::vector<std::string>{"z"};
    reader.tree[path + "/z"].files = {static_cast<uint64_t>(level + 1)};
  }
}

// The bytes below level, where every z up to the bottom was counted.
uint64_t ChainBytes(int level) {
  uint64_t bytes = 0;
  for (int below = level; below <= kDepth; ++below) bytes += static_cast<uint64_t>(below + 1);
  return bytes;
}

TEST_F(FolderWalkTest, AnyDepthUnderAnyDescriptorLimit) {
  const struct {
    const char* what;
    int maxOpen;
    RunEnd end;
  } cases[] = {
      {"no limit: still a bounded number held", INT_MAX, RunEnd::kCompleted},
      {"few descriptors: released and opened again", 3, RunEnd::kCompleted},
      {"root and one folder: cannot go deeper", 2, RunEnd::kFailed},
      {"none at all", 0, RunEnd::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    MakeChain(reader_);
    reader_.maxOpen = c.maxOpen;
    EXPECT_EQ(Run({"/v"}), c.end);
    EXPECT_EQ(tree_.completed, c.end == RunEnd::kCompleted);
    EXPECT_EQ(reader_.openHandles, 0);
    EXPECT_LE(reader_.peakHandles, 64);
    EXPECT_EQ(tree_.totals.unreadableFolders, 0);
    if (c.end == RunEnd::kFailed) {
      EXPECT_EQ(tree_.failure, EMFILE);
      EXPECT_EQ(error_.errnum, EMFILE);
      EXPECT_EQ(error_.context, "walk /v");
      for (const UsageNode& volume : tree_.top.children) {
        EXPECT_FALSE(volume.sizeKnown);  // an undercount never looks whole
      }
      EXPECT_TRUE(FolderScanStatus(tree_).ends_with("个文件夹，扫描未完成：打开的文件过多"))
          << FolderScanStatus(tree_);
      continue;
    }
    EXPECT_EQ(tree_.totals.folders, 2 * kDepth + 1);
    EXPECT_EQ(tree_.totals.files, kDepth + 1);
    EXPECT_EQ(tree_.totals.bytes, ChainBytes(0));
    const UsageNode* node = &tree_.top.children.at(0);
    for (int level = 0; level <= kDepth; ++level) {
      ASSERT_TRUE(node->sizeKnown) << level;
      ASSERT_EQ(node->bytes, ChainBytes(level)) << level;
      ASSERT_EQ(node->files, kDepth + 1 - level) << level;
      if (level < kDepth) node = &node->children[0];
    }
  }
}

TEST_F(FolderWalkTest, AFolderMovedDuringTheWalkIsFoundAgainOrMarked) {
  const std::string moved = Level(200), replaced = Level(100);
  const struct {
    const char* what;
    std::function<void(FakeFolderReader&)> change;
    int64_t unreadable;
    uint64_t bytes;
  } cases[] = {
      {"its .. is another folder: reached by name from the root",
       [&](FakeFolderReader& r) { r.parents[moved] = "/v/d/z"; }, 0, ChainBytes(0)},
      {"a folder above it was replaced: its other sub-folder is marked",
       [&](FakeFolderReader& r) { r.inodes[replaced] = 99999; }, 1, ChainBytes(0) - 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    MakeChain(reader_);
    reader_.maxOpen = 4;
    reader_.onList = [&](const std::string& path) {
      if (path == Level(kDepth)) c.change(reader_);
    };
    EXPECT_EQ(Run({"/v"}), RunEnd::kCompleted);
    EXPECT_EQ(reader_.openHandles, 0);
    EXPECT_EQ(tree_.totals.unreadableFolders, c.unreadable);
    EXPECT_EQ(tree_.totals.bytes, c.bytes);
    EXPECT_EQ(tree_.top.children[0].bytes, c.bytes);
  }
}

}  // namespace
}  // namespace kvx
