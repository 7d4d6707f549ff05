// Mount points of real volumes on a loop device, btrfs subvolumes among
// them, as findmnt reports them; and the folder walk over those volumes.
#include <gtest/gtest.h>

#include <fstream>

#include "jobs/folder_walk.h"
#include "platform/folder_reader.h"
#include "platform/linux_disk_system.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CommandOutput;
using test::RunCommand;

constexpr uint64_t kMiB = 1024 * 1024;

// Mounts made by hand (with options LoopDevice::Mount does not take),
// undone in reverse order before the device goes.
struct Mounts {
  std::vector<std::string> points;
  bool Add(const std::string& options, const std::string& device, const std::string& point) {
    if (!RunCommand("mkdir -p '" + point + "' && mount " + options + " " + device + " '" + point + "'"))
      return false;
    points.push_back(point);
    return true;
  }
  ~Mounts() {
    for (auto p = points.rbegin(); p != points.rend(); ++p) RunCommand("umount '" + *p + "'");
  }
};

TEST(LoopMountLookupTest, BtrfsSubvolumeBesideExt4AndVfatCountsAsMounted) {
  if (!RunCommand("grep -qw btrfs /proc/filesystems") || !RunCommand("command -v mkfs.btrfs"))
    GTEST_SKIP() << "the kernel or the tools lack btrfs (btrfs-progs)";
  KVX_ATTACH_LOOP(loop, 256 * kMiB);
  ASSERT_TRUE(loop.MakeDataAndFatVolumes(
      "label: gpt\nsize=24MiB, type=linux\nsize=16MiB, type=linux\nsize=160MiB, type=linux\n"));
  const std::string btrfs = loop.PartitionPath(3);
  ASSERT_TRUE(RunCommand("mkfs.btrfs -q -f " + btrfs));
  const std::string ext4Point = loop.Mount(loop.PartitionPath(1));
  ASSERT_FALSE(ext4Point.empty());
  // Without vfat in the kernel the FAT volume stays unmounted and must show so.
  const bool kernelHasVfat = RunCommand("grep -qw vfat /proc/filesystems");
  if (!kernelHasVfat) GTEST_LOG_(INFO) << "the kernel lacks vfat: that volume is left unmounted";
  const std::string vfatPoint = kernelHasVfat ? loop.Mount(loop.PartitionPath(2)) : "";
  ASSERT_EQ(vfatPoint.empty(), !kernelHasVfat);
  Mounts mounts;
  const std::string top = loop.dir() + "/top", sub = loop.dir() + "/sub";
  ASSERT_TRUE(mounts.Add("", btrfs, top));
  ASSERT_TRUE(RunCommand("btrfs subvolume create '" + top + "/@data'"));
  std::ofstream(top + "/@data/file") << std::string(3000, 'x');
  std::ofstream(top + "/outside") << std::string(50, 'x');
  ASSERT_TRUE(RunCommand("umount '" + top + "'"));
  mounts.points.clear();
  ASSERT_TRUE(mounts.Add("-o subvol=@data", btrfs, sub));

  LinuxDiskSystem system({loop.device()});
  const auto volumes = system.Volumes(loop.device());
  ASSERT_EQ(volumes.size(), 3u);
  const std::string expected[] = {ext4Point, vfatPoint, sub};
  for (size_t i = 0; i < volumes.size(); ++i) {
    SCOPED_TRACE(volumes[i].devicePath);
    EXPECT_EQ(volumes[i].mountPoint, expected[i]);
    EXPECT_EQ(volumes[i].mountPoint, CommandOutput("findmnt -no TARGET " + volumes[i].devicePath));
  }
  EXPECT_EQ(volumes[2].type, "btrfs");
  uint64_t total = 0, free = 0;
  EXPECT_TRUE(system.VolumeSpace(volumes[2].mountPoint, total, free));
  EXPECT_GT(total, free);

  // The walk finds the subvolume's file, not the top level's.
  LinuxFolderReader reader;
  UsageRequest request;
  request.roots = FolderVolumeRoots({ext4Point, vfatPoint, sub});
  request.reader = &reader;
  RunFeed<UsageCounts> feed({}, {});
  const RunOutcome<UsageTree> outcome = RunUsage(request, feed);
  EXPECT_EQ(outcome.end, RunEnd::kCompleted);
  ASSERT_EQ(outcome.result.top.children.size(), kernelHasVfat ? 3u : 2u);
  const UsageNode& walked = outcome.result.top.children.back();
  EXPECT_EQ(walked.name, sub);
  EXPECT_EQ(walked.bytes, 3000u);
  EXPECT_EQ(walked.bytes,
            std::stoull(CommandOutput("du -sxb --apparent-size " + sub)) -
                std::stoull(CommandOutput("find " + sub + " -xdev -type d -printf '%s\\n' | paste -sd+ | bc")));
}

}  // namespace
}  // namespace kvx
