#include "jobs/folder_walk.h"

#include <gtest/gtest.h>

#include <map>

#include "jobs/folder_report.h"
#include "platform/folder_reader.h"

namespace kvx {
namespace {

// Folders by path ("/v" and below); a folder missing from the map cannot be
// opened, one marked unreadable opens but cannot be listed.
class FakeFolderReader : public FolderReader {
 public:
  struct Folder {
    std::vector<std::string> folders;
    std::vector<uint64_t> files;
    bool readable = true;
    uint64_t filesystem = 1;
  };
  std::map<std::string, Folder> tree;
  std::vector<std::string> listed;  // the paths in the order they were listed
  std::function<void(const std::string&)> onList;
  int openHandles = 0;

  int OpenRoot(const std::string& path) override { return Open(path); }
  int OpenChild(int folder, const std::string& name) override {
    return Open(paths_[folder] + "/" + name);
  }
  bool List(int folder, FolderListing& out) override {
    const Folder& f = tree.at(paths_[folder]);
    listed.push_back(paths_[folder]);
    if (onList) onList(paths_[folder]);
    if (!f.readable) return false;
    out.folders = f.folders;
    out.fileCount = static_cast<int32_t>(f.files.size());
    for (uint64_t size : f.files) out.fileBytes += size;
    return true;
  }
  uint64_t FilesystemOf(int folder) override { return tree.at(paths_[folder]).filesystem; }
  void Close(int) override { --openHandles; }

 private:
  int Open(const std::string& path) {
    if (!tree.count(path)) return -1;
    paths_.push_back(path);
    ++openHandles;
    return static_cast<int>(paths_.size() - 1);
  }
  std::vector<std::string> paths_;
};

struct Reports {
  std::vector<int> details;
  int completedReports = 0;
};

class FolderWalkTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> roots) {
    job_.volumeRoots = std::move(roots);
    job_.reader = &reader_;
    job_.state = kStateRunning;
    job_.progress = [this](int code, int detail) {
      EXPECT_EQ(code, kFolderProgress);
      if (job_.state == kStateCompleted) ++reports_.completedReports;
      else reports_.details.push_back(detail);
    };
    return FolderScanWorker(&job_);
  }
  std::string Report() { return FolderUsageReport("DISK", "STATUS", job_.tree); }

  FakeFolderReader reader_;
  FolderScanJob job_;
  Reports reports_;
};

TEST_F(FolderWalkTest, TotalsCountsOrderAndReport) {
  reader_.tree = {
      {"/v", {{"cache", "Boot", "apps", "Apps"}, {100}}},
      {"/v/apps", {{}, {1, 2}}},
      {"/v/Apps", {{"deep"}, {}}},
      {"/v/Apps/deep", {{}, {4096}}},
      {"/v/Boot", {{}, {}}},
      {"/v/cache", {{}, {}, false}},  // contributes nothing
      {"/w", {{"x"}, {7}, true, 2}},
      // "/w/x" missing: cannot be opened, shown with 0 bytes
  };
  EXPECT_EQ(Run({"/v", "/w"}), kStateCompleted);
  EXPECT_EQ(reports_.details.back(), 0);  // bytes were found
  EXPECT_EQ(reports_.completedReports, 1);
  EXPECT_EQ(reader_.openHandles, 0);
  EXPECT_EQ(job_.fileCount, 5);
  EXPECT_EQ(job_.folderCount, 6);
  EXPECT_EQ(job_.totalBytes, 100u + 3 + 4096 + 7);
  EXPECT_EQ(Report(),
            "Korvex Pro: DISK 文件夹占用率\r\n\r\nSTATUS\r\n\r\n"
            "/v\t4.10 KB\r\n"
            " apps\t3 字节\r\n"  // stable: apps stays before Apps
            " Apps\t4.00 KB\r\n"
            "  deep\t4.00 KB\r\n"
            " Boot\t0\r\n"
            " cache\t0\r\n"
            "/w\t7 字节\r\n"
            " x\t0\r\n");
  const FolderNode& deep = job_.tree.children[0].children[1].children[0];
  EXPECT_EQ(deep.parent->parent, &job_.tree.children[0]);
  EXPECT_EQ(deep.parent->row, 1);
}

TEST_F(FolderWalkTest, EachFilesystemOnceAndNothingFoundIsReported) {
  reader_.tree = {
      {"/a", {{}, {}, true, 5}},
      {"/bind", {{}, {}, true, 5}},  // the same filesystem again
      {"/b", {{}, {}, true, 6}},
  };
  Run(FolderVolumeRoots({"/a", "", "/a", "/bind", "/b", "/missing"}));
  EXPECT_EQ(reader_.listed, (std::vector<std::string>{"/a", "/b"}));
  ASSERT_EQ(job_.tree.children.size(), 3u);
  EXPECT_EQ(job_.tree.children[2].name, "/missing");
  EXPECT_TRUE(job_.tree.children[2].sizeKnown);
  EXPECT_EQ(reports_.details.back(), 1);  // "no files found"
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
    if (path == "/v/b/b1") job_.state = kStateStopRequested;
  };
  EXPECT_EQ(Run({"/v", "/w"}), kStateStopRequested);
  EXPECT_EQ(reader_.listed, (std::vector<std::string>{"/v", "/v/a", "/v/b", "/v/b/b1"}));
  EXPECT_EQ(reader_.openHandles, 0);
  EXPECT_EQ(reports_.completedReports, 0);
  EXPECT_EQ(Report(),
            "Korvex Pro: DISK 文件夹占用率\r\n\r\nSTATUS\r\n\r\n"
            "/v\t\r\n"
            " a\t10 字节\r\n"
            " b\t\r\n"
            "  b1\t30 字节\r\n"
            "  b2\t\r\n"
            " c\t\r\n");
}

}  // namespace
}  // namespace kvx
