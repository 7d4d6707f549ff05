#include "platform/mountinfo.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

constexpr const char* kMountInfo =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    // Blank, tab, newline and backslash in names arrive as octal escapes.
    "40 22 8:1 / /mnt/my\\040disk\\011tab\\012nl\\134bs rw - ext4 /dev/sda1 rw\n"
    // A bind mount of a subdirectory of sda2, then sda2's own root.
    "41 22 8:2 /srv\\040data /var/www rw,nosuid master:3 - xfs /dev/sda2 rw\n"
    "42 22 8:2 / /data rw shared:7 master:3 propagate_from:2 unbindable - xfs /dev/sda2 rw\n"
    // No optional fields at all.
    "43 22 0:50 / /tmp rw - tmpfs my\\040tmp rw,size=1024k\n"
    // Damaged lines are skipped: no separator, a bad device number.
    "44 22 8:3 / /broken rw shared:1 ext4 /dev/sda3 rw\n"
    "45 22 8x3 / /broken2 rw - ext4 /dev/sda3 rw\n"
    "46 22 8:4 / /last rw - ext4 /dev/sda4 rw";  // no final newline

TEST(MountInfoTest, ParsesFieldsAroundOptionalOnes) {
  const auto mounts = ParseMountInfo(kMountInfo);
  ASSERT_EQ(mounts.size(), 6u);

  EXPECT_EQ(mounts[0].major, 254u);
  EXPECT_EQ(mounts[0].minor, 0u);
  EXPECT_EQ(mounts[0].mountPoint, "/");
  EXPECT_EQ(mounts[0].fsType, "ext4");
  EXPECT_EQ(mounts[0].source, "/dev/vda");

  EXPECT_EQ(mounts[1].mountPoint, "/mnt/my disk\ttab\nnl\\bs");

  EXPECT_EQ(mounts[2].root, "/srv data");
  EXPECT_EQ(mounts[2].mountPoint, "/var/www");
  EXPECT_EQ(mounts[2].fsType, "xfs");

  // Several optional fields before the separator.
  EXPECT_EQ(mounts[3].minor, 2u);
  EXPECT_EQ(mounts[3].fsType, "xfs");
  EXPECT_EQ(mounts[3].source, "/dev/sda2");

  EXPECT_EQ(mounts[4].fsType, "tmpfs");
  EXPECT_EQ(mounts[4].source, "my tmp");

  EXPECT_EQ(mounts[5].mountPoint, "/last");
}

TEST(MountInfoTest, MountPointIsTheFirstMountOfTheVolumeRoot) {
  const auto mounts = ParseMountInfo(kMountInfo);
  EXPECT_EQ(MountPointOf(mounts, 8, 1), "/mnt/my disk\ttab\nnl\\bs");
  EXPECT_EQ(MountPointOf(mounts, 8, 2), "/data");  // not the bind mount before it
  EXPECT_EQ(MountPointOf(mounts, 8, 3), "");       // only on skipped lines
  EXPECT_EQ(MountPointOf(mounts, 9, 1), "");
  EXPECT_EQ(MountPointOf(ParseMountInfo("41 22 8:2 /srv /var/www rw - xfs /dev/sda2 rw\n"), 8, 2),
            "");
}

// btrfs mounts carry anonymous device numbers; a subvolume mount has the
// subvolume's path as its root.
TEST(MountInfoTest, BtrfsVolumesAreFoundByTheirSourceDevice) {
  const auto mounts = ParseMountInfo(
      "22 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "50 22 0:45 /@data /mnt/data rw - btrfs /dev/sdc1 rw,space_cache=v2,subvolid=256,"
      "subvol=/@data\n"
      "51 22 0:46 /@data/www /var/www rw - btrfs /dev/sdc2 rw,subvolid=256,subvol=/@data\n"
      "52 22 0:47 / /mnt/top rw - btrfs /dev/sdc3 rw,subvolid=5,subvol=/\n"
      "53 22 0:48 /folder /mnt/folder rw - ext4 /dev/sdc4 rw\n");
  const struct {
    const char* device;
    unsigned minor;
    const char* mountPoint;
  } cases[] = {
      {"/dev/sdc1", 33, "/mnt/data"},  // a subvolume
      {"/dev/sdc2", 34, ""},           // only a folder inside a subvolume
      {"/dev/sdc3", 35, "/mnt/top"},   // the top level
      {"/dev/sdc4", 36, ""},           // a bind mount of a folder, named by source
      {"/dev/sdc9", 41, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MountPointOf(mounts, 8, c.minor, c.device), c.mountPoint) << c.device;
  }
}

TEST(MountInfoTest, BackslashWithoutThreeOctalDigitsStaysAsItIs) {
  const auto mounts = ParseMountInfo("1 1 8:1 / /a\\08\\1 rw - ext4 /dev/sda1\\ rw\n");
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0].mountPoint, "/a\\08\\1");
  EXPECT_EQ(mounts[0].source, "/dev/sda1\\");
}

TEST(MountInfoTest, SwapNamesSkipTheHeading) {
  const auto names = ParseSwaps(
      "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
      "/dev/sdb2                               partition\t8388604\t\t0\t\t-2\n"
      "/swap\\040file                          file\t\t1048572\t\t0\t\t-3\n");
  EXPECT_EQ(names, (std::vector<std::string>{"/dev/sdb2", "/swap file"}));
  EXPECT_TRUE(ParseSwaps("Filename Type Size Used Priority\n").empty());
}

}  // namespace
}  // namespace kvx
