// The walk's result as the report prints it, and a tree deeper than any
// stack of recursive calls could hold.
#include "jobs/folder_usage_result.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "jobs/folder_report.h"

namespace kvx {
namespace {

// A node with a known size.
UsageNode Folder(std::string name, uint64_t bytes) {
  UsageNode node;
  node.name = std::move(name);
  node.bytes = bytes;
  node.sizeKnown = true;
  return node;
}

TEST(UsageTextReport, TitleStatusAndFoldersOfTheResult) {
  UsageTree tree;
  tree.model = "KVX DISK";
  tree.roots = {"/v"};
  tree.totals = {4096 + 10, 3, 4, 1};
  UsageNode& volume = tree.top.children.emplace_back(Folder("/v", 4106));
  volume.children.push_back(Folder("bad\xff name", 4096));
  volume.children[0].children.push_back(Folder("inner", 0));
  UsageNode locked = Folder("locked", 0);
  locked.unreadable = true;
  volume.children.push_back(std::move(locked));
  volume.children.push_back(UsageNode{});  // interrupted: no size
  volume.children.back().name = "later";

  const std::string folders =
      "/v\t4.01 KB\r\n"
      " bad\\xFF name\t4.00 KB\r\n"
      "  inner\t0\r\n"
      " locked\t无法读取\r\n"
      " later\t\r\n";
  const struct {
    const char* what;
    int failure;
    const char* status;
  } cases[] = {
      {"completed", 0, "4.01 KB，3 个文件，4 个文件夹，1 个文件夹无法读取"},
      {"out of descriptors", EMFILE,
       "4.01 KB，3 个文件，4 个文件夹，1 个文件夹无法读取，扫描未完成：打开的文件过多"},
      {"out of memory", ENOMEM,
       "4.01 KB，3 个文件，4 个文件夹，1 个文件夹无法读取，扫描未完成：内存不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.failure = c.failure;
    EXPECT_EQ(TextReport(tree), std::string("Korvex Pro: KVX DISK 文件夹占用率\r\n\r\n") + c.status +
                                    "\r\n\r\n" + folders);
  }
}

// A chain of levels folders "d" below the root "/deep".
UsageTree Chain(size_t levels) {
  UsageTree tree;
  UsageNode* node = &tree.top.children.emplace_back(Folder("/deep", 1));
  for (size_t level = 0; level < levels; ++level) {
    UsageNode* parent = node;
    node = &parent->children.emplace_back(Folder("d", 1));
    node->parent = parent;
  }
  return tree;
}

TEST(UsageTree, ADeepTreeIsReportedAndFreedWithoutRecursion) {
  {
    // 5,000 levels below the root, the deepest indented 5,000 blanks.
    const std::string report = TextReport(Chain(5000));
    EXPECT_NE(report.find("\r\n/deep\t1 字节\r\n d\t1 字节\r\n"), std::string::npos);
    const std::string deepest = std::string(5000, ' ') + "d\t1 字节\r\n";
    EXPECT_TRUE(report.ends_with(deepest));
    size_t lines = 0;
    for (size_t at = report.find("d\t1 字节\r\n"); at != std::string::npos;
         at = report.find("d\t1 字节\r\n", at + 1))
      ++lines;
    EXPECT_EQ(lines, 5000u);
  }
  // Freed recursively, a million levels overflow a thread's 8 MiB stack
  // (a third of that already does under the sanitizers).
  UsageTree deep = Chain(1'000'000);
  UsageTree moved = std::move(deep);
  EXPECT_EQ(moved.top.children.size(), 1u);
  EXPECT_TRUE(deep.top.children.empty());
}

}  // namespace
}  // namespace kvx
