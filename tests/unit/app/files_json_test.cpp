// The JSON results of the Folder Usage walk and of the File Benchmark,
// over hand-made results.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "jobs/file_bench_json.h"
#include "jobs/folder_usage_json.h"

namespace kvx {
namespace {

UsageNode Folder(std::string name, uint64_t bytes, int64_t files, int64_t folders) {
  UsageNode node;
  node.name = std::move(name);
  node.bytes = bytes;
  node.files = files;
  node.folders = folders;
  node.sizeKnown = true;
  return node;
}

TEST(UsageJson, TreeTotalsAndNodesInBaseUnits) {
  UsageTree tree;
  tree.roots = {"/data"};
  tree.totals = {(uint64_t{1} << 40) + 5, 7, 3, 1};
  tree.completed = true;
  UsageNode& root = tree.top.children.emplace_back(Folder("/data", (uint64_t{1} << 40) + 5, 7, 3));
  root.children.push_back(Folder("caf\xc3\xa9", uint64_t{1} << 40, 6, 1));
  root.children[0].children.push_back(Folder("in", 0, 0, 0));
  UsageNode locked = Folder("bad\xff", 0, 0, 0);
  locked.unreadable = true;
  root.children.push_back(std::move(locked));

  const QJsonObject json = JsonReport(tree);
  EXPECT_EQ(json["roots"].toArray(), QJsonArray{"/data"});
  EXPECT_EQ(json["bytes"].toInteger(), (qint64{1} << 40) + 5);
  EXPECT_EQ(json["files"].toInteger(), 7);
  EXPECT_EQ(json["folders"].toInteger(), 3);
  EXPECT_EQ(json["unreadable_folders"].toInteger(), 1);
  EXPECT_TRUE(json["completed"].toBool());
  EXPECT_EQ(json["depth_limit"].toInt(), kUsageJsonDepth);
  // The one walked root is the tree's root.
  const QJsonObject top = json["root"].toObject();
  EXPECT_EQ(top["name"].toString(), QStringLiteral("/data"));
  EXPECT_EQ(top["bytes"].toInteger(), (qint64{1} << 40) + 5);
  const QJsonArray children = top["children"].toArray();
  ASSERT_EQ(children.size(), 2);
  const QJsonObject cafe = children[0].toObject();
  EXPECT_EQ(cafe["name"].toString(), QStringLiteral("café"));
  EXPECT_EQ(cafe["files"].toInteger(), 6);
  EXPECT_EQ(cafe["folders"].toInteger(), 1);
  EXPECT_TRUE(cafe["complete"].toBool());
  EXPECT_FALSE(cafe["unreadable"].toBool());
  EXPECT_EQ(cafe["children"].toArray()[0].toObject()["name"].toString(), QStringLiteral("in"));
  const QJsonObject bad = children[1].toObject();
  EXPECT_EQ(bad["name"].toString(), QStringLiteral("bad\uFFFD"));
  EXPECT_TRUE(bad["unreadable"].toBool());
  EXPECT_FALSE(bad.contains("truncated"));
}

TEST(UsageJson, SeveralRootsUnderOneNodeAndTheDepthBound) {
  UsageTree tree;
  tree.roots = {"/a", "/b"};
  tree.top.children.push_back(Folder("/a", 1, 1, 0));
  UsageNode* node = &tree.top.children.emplace_back(Folder("/b", 2, 1, kUsageJsonDepth + 5));
  for (int level = 0; level < kUsageJsonDepth + 5; ++level) {
    UsageNode* parent = node;
    node = &parent->children.emplace_back(Folder("d", 2, 1, kUsageJsonDepth + 4 - level));
    node->parent = parent;
  }
  const QJsonObject root = JsonReport(tree)["root"].toObject();
  EXPECT_EQ(root["name"].toString(), QString());
  ASSERT_EQ(root["children"].toArray().size(), 2);
  // Listed down to the bound; the last node listed keeps its sums.
  QJsonObject at = root;
  int levels = 0;
  while (!at["children"].toArray().isEmpty()) {
    at = at["children"].toArray().last().toObject();
    ++levels;
  }
  EXPECT_EQ(levels, kUsageJsonDepth);
  EXPECT_TRUE(at["truncated"].toBool());
  EXPECT_EQ(at["bytes"].toInteger(), 2);
  EXPECT_GT(at["folders"].toInteger(), 0);
}

TEST(FileBenchJson, SizesRatesAndTheRunsOptions) {
  FileBenchResult result;
  result.mountPoint = "/mnt/data";
  result.fileSizeBytes = 64 << 20;
  result.delaySeconds = 3;
  result.minimumSeconds = 0.25;
  result.sizes[0].writeSeconds = 2.5;
  result.sizes[0].writeBytesPerSecond = 1234567.875;
  result.sizes[0].readSeconds = 2.0;
  result.sizes[0].readBytesPerSecond = 3e9;
  result.sizes[1].writeSeconds = 2.0;  // stopped before its read
  result.sizes[1].writeBytesPerSecond = 10;

  const QJsonObject json = JsonReport(result);
  EXPECT_EQ(json["mount_point"].toString(), QStringLiteral("/mnt/data"));
  EXPECT_EQ(json["file_size_bytes"].toInteger(), 64 << 20);
  EXPECT_EQ(json["delay_seconds"].toInt(), 3);
  EXPECT_EQ(json["minimum_seconds"].toDouble(), 0.25);
  const QJsonArray sizes = json["sizes"].toArray();
  ASSERT_EQ(sizes.size(), kFileBenchSizes);
  const struct {
    int k;
    QJsonValue writeSeconds, writeRate, readSeconds, readRate;
  } cases[] = {
      {0, 2.5, 1234567.875, 2.0, 3e9},
      {1, 2.0, 10.0, QJsonValue::Null, QJsonValue::Null},
      {14, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const QJsonObject size = sizes[c.k].toObject();
    EXPECT_EQ(size["bytes"].toInteger(), FileBenchTransferBytes(c.k));
    EXPECT_EQ(size["write_seconds"], c.writeSeconds);
    EXPECT_EQ(size["write_bytes_per_s"], c.writeRate);
    EXPECT_EQ(size["read_seconds"], c.readSeconds);
    EXPECT_EQ(size["read_bytes_per_s"], c.readRate);
  }
}

}  // namespace
}  // namespace kvx
