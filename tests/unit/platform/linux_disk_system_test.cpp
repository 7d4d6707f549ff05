#include "platform/linux_disk_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::TempTree;

// sda: partitions sda1, sda2; dm-0 on sda2, dm-1 on sda1 and dm-0.
class FakeSysfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    AddDevice("sys/block/sda", "8:0", 4096);
    tree_.Link("sys/dev/block/8:0", "../../block/sda");  // used when /dev/sda is a real node
    tree_.MakeDir("sys/block/sda/queue");                // a directory that is no partition
    tree_.Write("sys/block/sda/device/rescan", "");
    AddDevice("sys/block/sda/sda1", "8:1", 1000, 1);
    AddDevice("sys/block/sda/sda2", "8:2", 2000, 2);
    AddDevice("sys/block/dm-0", "254:0", 1900);
    AddDevice("sys/block/dm-1", "254:1", 2900);
    tree_.Link("sys/block/sda/sda2/holders/dm-0", "../../../dm-0");
    tree_.Link("sys/block/sda/sda1/holders/dm-1", "../../../dm-1");
    tree_.Link("sys/block/dm-0/holders/dm-1", "../../dm-1");
    for (const char* name : {"sdb", "nvme0n1", "loop0", "sr0"}) {
      AddDevice(std::string("sys/block/") + name, "1:1", 100);
    }
    tree_.Write("proc/self/mountinfo",
                "22 1 254:9 / / rw - ext4 /dev/vda rw\n"
                "40 22 8:1 / /mnt/my\\040data rw shared:2 - ext4 /dev/sda1 rw\n"
                "41 22 254:0 /sub /srv/bind rw - xfs /dev/dm-0 rw\n"
                "42 22 254:0 / /srv/whole rw shared:5 master:2 - xfs /dev/dm-0 rw\n");
    tree_.Write("proc/swaps", "Filename Type Size Used Priority\n");
  }

  void AddDevice(const std::string& dir, const std::string& dev, uint64_t sectors,
                 int partition = 0) {
    tree_.Write(dir + "/dev", dev + "\n");
    tree_.Write(dir + "/size", std::to_string(sectors) + "\n");
    tree_.MakeDir(dir + "/holders");
    if (partition != 0) tree_.Write(dir + "/partition", std::to_string(partition) + "\n");
  }

  LinuxDiskSystem System(std::vector<std::string> devices = {}) {
    return LinuxDiskSystem(std::move(devices), tree_.Path("sys"), tree_.Path("proc"));
  }

  TempTree tree_;
};

TEST_F(FakeSysfsTest, DiskPathsAreTheWholeDisksInKernelOrder) {
  EXPECT_EQ(System().DiskPaths(),
            (std::vector<std::string>{"/dev/nvme0n1", "/dev/sda", "/dev/sdb"}));
}

TEST_F(FakeSysfsTest, ExplicitDevicesAreListedAsGiven) {
  const std::vector<std::string> devices = {"/tmp/b.img", "/dev/loop3", "/tmp/a.img"};
  EXPECT_EQ(System(devices).DiskPaths(), devices);
}

TEST_F(FakeSysfsTest, NoDisksWithoutBlockDirectory) {
  EXPECT_TRUE(LinuxDiskSystem({}, tree_.Path("nothing"), tree_.Path("proc")).DiskPaths().empty());
}

TEST_F(FakeSysfsTest, VolumesArePartitionsThenStackedDevices) {
  const auto volumes = System().Volumes("/dev/sda");
  struct Expected {
    const char* path;
    int number;
    uint64_t size;
    const char* mountPoint;
  };
  const Expected expected[] = {
      {"/dev/sda1", 1, 1000 * 512, "/mnt/my data"},
      {"/dev/sda2", 2, 2000 * 512, ""},
      // dm-1 is reached first through sda1 and listed once.
      {"/dev/dm-1", 0, 2900 * 512, ""},
      {"/dev/dm-0", 0, 1900 * 512, "/srv/whole"},
  };
  ASSERT_EQ(volumes.size(), std::size(expected));
  for (size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_EQ(volumes[i].devicePath, expected[i].path) << i;
    EXPECT_EQ(volumes[i].partitionNumber, expected[i].number) << i;
    EXPECT_EQ(volumes[i].sizeBytes, expected[i].size) << i;
    EXPECT_EQ(volumes[i].mountPoint, expected[i].mountPoint) << i;
  }
}

TEST_F(FakeSysfsTest, PartitionsComeInNumberOrder) {
  AddDevice("sys/block/sdb/sdb10", "8:26", 10, 10);
  AddDevice("sys/block/sdb/sdb2", "8:18", 2, 2);
  AddDevice("sys/block/sdb/sdb9", "8:25", 9, 9);
  std::vector<int> numbers;
  for (const VolumeInfo& v : System().Volumes("/dev/sdb")) numbers.push_back(v.partitionNumber);
  EXPECT_EQ(numbers, (std::vector<int>{2, 9, 10}));
}

TEST_F(FakeSysfsTest, UnknownDiskHasNoVolumesAndCountsAsInUse) {
  EXPECT_TRUE(System().Volumes("/dev/sdq").empty());
  EXPECT_TRUE(System().DiskInUse("/dev/sda"));  // partitions
  // sdb has nothing in sysfs, but a disk that cannot be probed is never called free.
  EXPECT_TRUE(System().DiskInUse("/dev/sdb"));
  EXPECT_TRUE(System().DiskInUse("/dev/sdq"));
}

// O_EXCL does nothing on a file, so an image is looked up among the files
// the loop devices are attached to, by device and inode.
TEST_F(FakeSysfsTest, AnImageIsInUseWhileALoopDeviceIsAttachedToIt) {
  tree_.Write("images/disk.img", std::string(4096, '\0'));
  tree_.Write("images/other.img", std::string(4096, '\0'));
  tree_.Write("images/blank end ", std::string(4096, '\0'));
  tree_.Write("images/kept (deleted)", std::string(4096, '\0'));
  ASSERT_EQ(link(tree_.Path("images/disk.img").c_str(), tree_.Path("images/second").c_str()), 0);
  tree_.Link("images/disk-link", "disk.img");
  const std::string images = tree_.Path("images/");
  const struct {
    const char* what;
    std::string image;
    std::vector<std::string> backingFiles;  // one loop device each, "" for an unbound one
    bool inUse;
  } cases[] = {
      {"no loop device bound", "disk.img", {""}, false},
      {"bound to another file", "disk.img", {images + "other.img\n"}, false},
      {"bound to the image", "disk.img", {"", images + "other.img\n", images + "disk.img\n"}, true},
      {"bound through a link", "disk-link", {images + "disk.img\n"}, true},
      {"bound under another name of the inode", "disk.img", {images + "second\n"}, true},
      {"name unlinked, inode kept by another link", "disk.img", {images + "second (deleted)\n"},
       true},
      // sysfs cannot tell this from the case above: refused in doubt.
      {"name unlinked, a new file there now", "other.img", {images + "other.img (deleted)\n"},
       true},
      {"a live file named ... (deleted)", "kept (deleted)", {images + "kept (deleted)\n"}, true},
      {"name ending in a blank", "blank end ", {images + "blank end \n"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < c.backingFiles.size(); ++i) {
      const std::string dir = "sys/block/loop" + std::to_string(i + 1);
      AddDevice(dir, "7:" + std::to_string(i + 1), 8);
      if (!c.backingFiles[i].empty()) tree_.Write(dir + "/loop/backing_file", c.backingFiles[i]);
    }
    EXPECT_EQ(System().DiskInUse(images + c.image), c.inUse);
    for (size_t i = 0; i < c.backingFiles.size(); ++i)
      std::filesystem::remove_all(tree_.Path("sys/block/loop" + std::to_string(i + 1)));
  }
}

// The disk's world wide name as the kernel gives it; a vendor's text
// identifier is none, and an attribute whose read fails (the kernel's ENXIO
// for a disk without the page it comes from; here a directory, whose read
// fails too) leaves the disk without one instead of ending the program.
TEST_F(FakeSysfsTest, OriginIsTheKernelsWorldWideNameOrTheLoopImage) {
  struct Case {
    const char* where;  // under sys/block/sda
    const char* text;   // nullptr: a directory
    const char* wwn;
  };
  const Case cases[] = {
      {"device/wwid", "naa.5000c500a1b2c3d4\n", "naa.5000c500a1b2c3d4"},
      {"wwid", "eui.0025388b71b2c3d4\n", "eui.0025388b71b2c3d4"},
      {"wwid", "nvme.1b36-4b56-51454d55-00000001\n", "nvme.1b36-4b56-51454d55-00000001"},
      {"device/wwid", "t10.ATA     QEMU HARDDISK                           QM00001\n", ""},
      {"device/wwid", nullptr, ""},
  };
  for (const Case& c : cases) {
    const std::string path = "sys/block/sda/" + std::string(c.where);
    if (c.text) tree_.Write(path, c.text);
    else tree_.MakeDir(path);
    EXPECT_EQ(System().Origin("/dev/sda").wwn, c.wwn) << c.where << " " << (c.text ? c.text : "(directory)");
    EXPECT_EQ(System().Origin("/dev/sda").image, "");
    std::filesystem::remove_all(tree_.Path(path));
  }
  AddDevice("sys/block/loop4", "7:4", 8);
  tree_.Link("sys/dev/block/7:4", "../../block/loop4");  // used when /dev/loop4 is a real node
  tree_.Write("sys/block/loop4/loop/backing_file", "/srv/images/a disk.img\n");
  EXPECT_EQ(System().Origin("/dev/loop4").image, "/srv/images/a disk.img");
  tree_.Write("images/disk.img", "x");
  EXPECT_EQ(System().Origin(tree_.Path("images/disk.img")).image, tree_.Path("images/disk.img"));
}

TEST_F(FakeSysfsTest, RescanWritesOneToTheDevice) {
  EXPECT_TRUE(System().RescanDevice("/dev/sda"));
  std::ifstream in(tree_.Path("sys/block/sda/device/rescan"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1");
  EXPECT_FALSE(System().RescanDevice("/dev/sdb"));  // no device directory
  EXPECT_FALSE(System().RescanDevice("/dev/sdq"));
}

TEST(LinuxDiskSystemTest, VolumeSpaceOfAFilesystem) {
  LinuxDiskSystem system;
  uint64_t total = 0, free = 0;
  ASSERT_TRUE(system.VolumeSpace("/", total, free));
  EXPECT_GT(total, 0u);
  EXPECT_LE(free, total);
  EXPECT_FALSE(system.VolumeSpace("/no/such/dir", total, free));
}

TEST(LinuxDiskSystemTest, PrivilegeIsTheEffectiveUser) {
  EXPECT_EQ(LinuxDiskSystem().IsPrivileged(), geteuid() == 0);
}

TEST(LinuxDiskSystemTest, FailedOpenKeepsErrno) {
  LinuxDiskSystem system;
  EXPECT_EQ(system.OpenDisk("/no/such/disk"), nullptr);
  EXPECT_EQ(system.LastError(), ENOENT);
  EXPECT_EQ(system.OpenDiskForWriting("/tmp"), nullptr);
  EXPECT_EQ(system.LastError(), EISDIR);
}

}  // namespace
}  // namespace kvx
