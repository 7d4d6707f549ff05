#include "platform/disk_stats.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvx {
namespace {

const std::string kData = KVX_TEST_DATA "/diskstats/";

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DiskStats, ReadsEveryKernelsLayout) {
  struct Case {
    const char* procRoot;
    size_t lines;
    const char* name;
    DiskCounters counters;
  };
  const Case cases[] = {
      // 14 fields (before 4.18).
      {"kernel4/proc_a", 7, "sda", {9748, 293170, 2850, 1861584}},
      {"kernel4/proc_a", 7, "dm-0", {12990, 284872, 10315, 1861504}},
      // 18 fields: the discard counters follow.
      {"kernel418/proc", 2, "vda1", {30280, 2704020, 18802, 1337426}},
      // 20 fields: the flush counters too.
      {"kernel5/proc_a", 9, "nvme0n1", {81223, 9823472, 140022, 30442312}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procRoot) + " " + c.name);
    std::vector<DiskStatsLine> lines;
    ASSERT_TRUE(ReadDiskStats(kData + c.procRoot, lines));
    EXPECT_EQ(c.lines, lines.size());
    const DiskStatsLine* line = FindDiskStats(lines, c.name);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(c.counters.readsCompleted, line->counters.readsCompleted);
    EXPECT_EQ(c.counters.sectorsRead, line->counters.sectorsRead);
    EXPECT_EQ(c.counters.writesCompleted, line->counters.writesCompleted);
    EXPECT_EQ(c.counters.sectorsWritten, line->counters.sectorsWritten);
  }
  std::vector<DiskStatsLine> lines;
  EXPECT_FALSE(ReadDiskStats(kData + "missing", lines));
}

TEST(DiskStats, RefusesMalformedText) {
  const char* const bad[] = {
      "   8       0 sda 1 2 3 4 5 6 7 8 9 10\n",         // 13 fields
      "   8       0 sda 1 2 x 4 5 6 7 8 9 10 11\n",      // not a number
      "   8       0 sda 1 2 3 4 5 6 7 8 9 10 11 -4\n",   // a bad extra field
      "   8       0 sda 1 2 3 4 5 6 7 8 9 10 11\n 8 1\n",  // a cut line
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::vector<DiskStatsLine> lines{{"kept", {}}};
    EXPECT_FALSE(ParseDiskStats(text, lines));
    EXPECT_EQ(1u, lines.size());
  }
  std::vector<DiskStatsLine> lines;
  EXPECT_TRUE(ParseDiskStats("", lines));
  EXPECT_TRUE(lines.empty());
}

// Partitions are not under block/, stacked devices (dm, md) have slaves,
// detached loop devices and memory disks move no disk's data.
TEST(DiskStats, AllDisksAreTheUnstackedWholeDevices) {
  EXPECT_EQ((std::vector<std::string>{"sda", "sr0"}), Sorted(AllDiskNames(kData + "kernel4/sys")));
  EXPECT_EQ((std::vector<std::string>{"loop1", "nvme0n1", "sda"}),
            Sorted(AllDiskNames(kData + "kernel5/sys")));
  EXPECT_TRUE(AllDiskNames(kData + "missing").empty());
  const std::string sys4 = kData + "kernel4/sys";
  EXPECT_TRUE(IsAttachedDisk(sys4, "sda"));
  EXPECT_TRUE(IsAttachedDisk(sys4, "dm-0"));
  EXPECT_TRUE(IsAttachedDisk(kData + "kernel5/sys", "loop1"));
  EXPECT_FALSE(IsAttachedDisk(sys4, "loop0"));
  EXPECT_FALSE(IsAttachedDisk(sys4, "sdb"));
  EXPECT_FALSE(IsAttachedDisk(sys4, ""));
  EXPECT_FALSE(IsAttachedDisk(sys4, "../block"));
}

TEST(DiskStats, NamesTheBlockDeviceBehindAPath) {
  std::vector<DiskStatsLine> lines;
  ASSERT_TRUE(ReadDiskStats("/proc", lines));
  ASSERT_FALSE(lines.empty());
  // A device this machine lists, found again through its node.
  for (const DiskStatsLine& line : lines) {
    const std::string name = DiskStatsName("/dev/" + line.name, "/sys");
    if (name.empty()) continue;
    EXPECT_EQ(line.name, name);
    break;
  }
  EXPECT_EQ("", DiskStatsName(kData + "kernel4/proc_a/diskstats", "/sys"));
  EXPECT_EQ("", DiskStatsName("/nonexistent", "/sys"));
}

}  // namespace
}  // namespace kvx
