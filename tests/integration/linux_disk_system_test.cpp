// Volumes and the in-use test on real loop devices, compared with what
// lsblk, findmnt, df and blkid say about the same devices.
#include "platform/linux_disk_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "platform/linux_disk_handle.h"
#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CommandOutput;
using test::LoopDevice;
using test::RunCommand;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr const char* kTwoPartitions =
    "label: gpt\n"
    "size=24MiB, type=linux\n"
    "size=16MiB, type=linux\n";

uint64_t LsblkSize(const std::string& device) {
  return std::stoull("0" + CommandOutput("lsblk -bdno SIZE " + device));
}

std::string BlkidValue(const std::string& device, const std::string& tag) {
  return CommandOutput("blkid -p -s " + tag + " -o value " + device);
}

// GPT with ext4 "KVXDATA" (mounted) and vfat "KVXFAT".
TEST(LoopVolumesTest, PartitionsWithLabelsSizesAndMountPoint) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(loop.MakeDataAndFatVolumes(kTwoPartitions));
  const std::string ext4 = loop.PartitionPath(1), vfat = loop.PartitionPath(2);
  const std::string mountPoint = loop.Mount(ext4);
  ASSERT_FALSE(mountPoint.empty());

  LinuxDiskSystem system({loop.device()});
  const auto volumes = system.Volumes(loop.device());
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].devicePath, ext4);
  EXPECT_EQ(volumes[0].partitionNumber, 1);
  EXPECT_EQ(volumes[0].type, "ext4");
  EXPECT_EQ(volumes[0].label, "KVXDATA");
  EXPECT_EQ(volumes[0].uuid, BlkidValue(ext4, "UUID"));
  EXPECT_EQ(volumes[0].sizeBytes, LsblkSize(ext4));
  EXPECT_EQ(volumes[0].mountPoint, CommandOutput("findmnt -no TARGET " + ext4));
  EXPECT_EQ(volumes[0].mountPoint, mountPoint);

  EXPECT_EQ(volumes[1].devicePath, vfat);
  EXPECT_EQ(volumes[1].partitionNumber, 2);
  EXPECT_EQ(volumes[1].type, "vfat");
  EXPECT_EQ(volumes[1].label, "KVXFAT");
  EXPECT_EQ(volumes[1].uuid, "1A2B-3C4D");
  EXPECT_EQ(volumes[1].sizeBytes, LsblkSize(vfat));
  EXPECT_EQ(volumes[1].sizeBytes, 16 * kMiB);
  EXPECT_EQ(volumes[1].mountPoint, "");

  uint64_t total = 0, free = 0;
  ASSERT_TRUE(system.VolumeSpace(mountPoint, total, free));
  std::istringstream df(CommandOutput("df -B1 --output=size,avail " + mountPoint + " | tail -1"));
  uint64_t dfTotal = 0, dfFree = 0;
  ASSERT_TRUE(df >> dfTotal >> dfFree);
  EXPECT_EQ(total, dfTotal);
  EXPECT_EQ(free, dfFree);

  EXPECT_TRUE(system.DiskInUse(loop.device()));
  EXPECT_EQ(system.OpenDiskForWriting(loop.device()), nullptr);
  EXPECT_EQ(system.LastError(), EBUSY);
  EXPECT_NE(system.OpenDisk(loop.device()), nullptr);  // reading stays allowed
}

// A link to the node (as /dev/disk/by-id/... or the VM rig's /dev/vmrig/...)
// finds the same disk.
TEST(LoopVolumesTest, ALinkToTheNodeFindsTheSameVolumes) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(loop.Partition(kTwoPartitions));
  ASSERT_TRUE(RunCommand("mkfs.ext4 -q -F -L KVXDATA " + loop.PartitionPath(1)));
  const std::string link = loop.dir() + "/by-label-disk";
  std::filesystem::create_symlink(loop.device(), link);

  LinuxDiskSystem system({link});
  const auto volumes = system.Volumes(link);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].devicePath, loop.PartitionPath(1));
  EXPECT_EQ(volumes[0].label, "KVXDATA");
  EXPECT_EQ(volumes[1].devicePath, loop.PartitionPath(2));
  EXPECT_EQ(volumes[1].type, "");  // nothing on it yet
  EXPECT_TRUE(system.DiskInUse(link));
}

// An image file named on the command line shows the same partitions as
// the loop device over it did.
TEST(LoopVolumesTest, ImageFileShowsTheSamePartitions) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(loop.MakeDataAndFatVolumes(kTwoPartitions));
  const auto onDevice = LinuxDiskSystem({loop.device()}).Volumes(loop.device());
  loop.Detach();

  LinuxDiskSystem system({loop.image()});
  const auto onImage = system.Volumes(loop.image());
  ASSERT_EQ(onDevice.size(), 2u);
  ASSERT_EQ(onImage.size(), onDevice.size());
  for (size_t i = 0; i < onImage.size(); ++i) {
    EXPECT_EQ(onImage[i].devicePath, loop.image());
    EXPECT_EQ(onImage[i].partitionNumber, onDevice[i].partitionNumber);
    EXPECT_EQ(onImage[i].type, onDevice[i].type);
    EXPECT_EQ(onImage[i].label, onDevice[i].label);
    EXPECT_EQ(onImage[i].uuid, onDevice[i].uuid);
    EXPECT_EQ(onImage[i].sizeBytes, onDevice[i].sizeBytes);
    EXPECT_EQ(onImage[i].mountPoint, "");
  }
  EXPECT_TRUE(system.DiskInUse(loop.image()));
}

TEST(LoopVolumesTest, FilesystemOnTheWholeDevice) {
  KVX_ATTACH_LOOP(loop, 32 * kMiB);
  ASSERT_TRUE(RunCommand("mkfs.ext4 -q -F -L WHOLE " + loop.device()));
  const std::string mountPoint = loop.Mount(loop.device());
  ASSERT_FALSE(mountPoint.empty());

  LinuxDiskSystem system({loop.device()});
  const auto volumes = system.Volumes(loop.device());
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].devicePath, loop.device());
  EXPECT_EQ(volumes[0].partitionNumber, 0);
  EXPECT_EQ(volumes[0].type, "ext4");
  EXPECT_EQ(volumes[0].label, "WHOLE");
  EXPECT_EQ(volumes[0].sizeBytes, LsblkSize(loop.device()));
  EXPECT_EQ(volumes[0].mountPoint, CommandOutput("findmnt -no TARGET " + loop.device()));
  EXPECT_TRUE(system.DiskInUse(loop.device()));
  EXPECT_EQ(system.OpenDiskForWriting(loop.device()), nullptr);
  EXPECT_EQ(system.LastError(), EBUSY);
}

TEST(ImageFileVolumesTest, FilesystemOfItsOwnOrNothing) {
  test::TempTree tree;
  const std::string image = tree.Path("fs.img");
  ASSERT_TRUE(RunCommand("truncate -s 8M " + image + " && mkfs.ext4 -q -F -L FILEFS " + image));
  LinuxDiskSystem system({image});
  const auto volumes = system.Volumes(image);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].partitionNumber, 0);
  EXPECT_EQ(volumes[0].type, "ext4");
  EXPECT_EQ(volumes[0].label, "FILEFS");
  EXPECT_EQ(volumes[0].sizeBytes, 8 * kMiB);
  EXPECT_TRUE(system.DiskInUse(image));

  ASSERT_TRUE(RunCommand("truncate -s 8M " + tree.Path("blank.img")));
  EXPECT_TRUE(system.Volumes(tree.Path("blank.img")).empty());
  EXPECT_FALSE(system.DiskInUse(tree.Path("blank.img")));
  EXPECT_TRUE(system.DiskInUse(tree.Path("missing.img")));
}

bool MakePhysicalVolume(LoopDevice& loop) {
  // Only this device, whatever the machine's LVM configuration says.
  const std::string lvm = "LVM_SUPPRESS_FD_WARNINGS=1 ";
  const std::string config = " --config 'devices { filter=[\"a|^" + loop.device() +
                             "$|\", \"r|.*|\"] use_devicesfile=0 }' ";
  loop.OnTeardown(lvm + "pvremove -ff -y" + config + loop.device());
  return RunCommand(lvm + "pvcreate -ff -y" + config + loop.device());
}

// Signatures that are no partition still make a disk used; those that are
// a superblock are its one volume.
TEST(LoopInUseTest, SignaturesWithoutPartitions) {
  struct Case {
    const char* what;
    bool (*prepare)(LoopDevice& loop);
    const char* wholeDeviceType;  // "" when it is no volume
  };
  const Case cases[] = {
      {"empty GPT table",
       [](LoopDevice& loop) {
         return RunCommand("echo 'label: gpt' | sfdisk --quiet --no-reread --no-tell-kernel " +
                           loop.device());
       },
       ""},
      {"LVM physical volume", MakePhysicalVolume, "LVM2_member"},
      {"swap", [](LoopDevice& loop) { return RunCommand("mkswap " + loop.device()); }, "swap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVX_ATTACH_LOOP(loop, 16 * kMiB);
    ASSERT_TRUE(c.prepare(loop));
    LinuxDiskSystem system({loop.device()});
    EXPECT_TRUE(system.DiskInUse(loop.device()));
    const auto volumes = system.Volumes(loop.device());
    if (*c.wholeDeviceType == 0) {
      EXPECT_TRUE(volumes.empty());
    } else {
      ASSERT_EQ(volumes.size(), 1u);
      EXPECT_EQ(volumes[0].type, c.wholeDeviceType);
      EXPECT_EQ(volumes[0].uuid, BlkidValue(loop.device(), "UUID"));
    }
  }
}

TEST(LoopInUseTest, BlankDeviceIsFreeAndOpensForWritingOnce) {
  KVX_ATTACH_LOOP(loop, 16 * kMiB);
  LinuxDiskSystem system({loop.device()});
  EXPECT_FALSE(system.DiskInUse(loop.device()));
  EXPECT_TRUE(system.Volumes(loop.device()).empty());
  auto writer = system.OpenDiskForWriting(loop.device());
  ASSERT_NE(writer, nullptr);
  // The exclusive open keeps a second writer out.
  EXPECT_EQ(system.OpenDiskForWriting(loop.device()), nullptr);
  EXPECT_EQ(system.LastError(), EBUSY);
}

// Whoever holds a loop device writes to its image, and O_EXCL on the image
// file cannot see that: the image is in use while attached. Detached it is
// free, and then only another writer's lock on it refuses the open.
TEST(LoopInUseTest, ImageUnderALoopDeviceOrLockedByAnotherWriter) {
  KVX_ATTACH_LOOP(loop, 16 * kMiB);
  LinuxDiskSystem system({loop.image()});
  {
    auto holder = OpenBlockDevice(loop.device(), true);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(system.DiskInUse(loop.image())) << "device held exclusively";
  }
  EXPECT_TRUE(system.DiskInUse(loop.image())) << "device attached";

  loop.Detach();
  EXPECT_FALSE(system.DiskInUse(loop.image()));
  EXPECT_NE(system.OpenDiskForWriting(loop.image()), nullptr);

  const int other = open(loop.image().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(system.OpenDiskForWriting(loop.image()), nullptr);
  EXPECT_EQ(system.LastError(), EBUSY);
  close(other);
}

// A loop device over the disk is no holder and the exclusive open cannot
// see it, yet whoever holds it writes to the disk: with a filesystem
// mounted on it past the disk's first megabyte, where no probe of the disk
// finds a signature, the disk is in use all the same.
TEST(LoopInUseTest, DiskUnderAnotherLoopDeviceWithAMountedFilesystem) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  const std::string over = loop.AttachOver(kMiB);
  ASSERT_FALSE(over.empty());
  ASSERT_TRUE(RunCommand("mkfs.ext4 -q -F " + over));
  ASSERT_FALSE(loop.Mount(over).empty());
  LinuxDiskSystem system({loop.device()});
  EXPECT_TRUE(system.Volumes(loop.device()).empty()) << "nothing the disk itself shows";
  EXPECT_TRUE(system.DiskInUse(loop.device()));
  // A link to the disk's node names the same disk.
  const std::string link = loop.dir() + "/disk-link";
  std::filesystem::create_symlink(loop.device(), link);
  EXPECT_TRUE(LinuxDiskSystem({link}).DiskInUse(link));
}

// A blank device that the mount table or the swap table names is in use.
TEST(LoopInUseTest, MountedOrSwappedWholeDeviceFromProcTables) {
  KVX_ATTACH_LOOP(loop, 16 * kMiB);
  struct stat st {};
  ASSERT_EQ(stat(loop.device().c_str(), &st), 0);
  const std::string number =
      std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  const std::string heading = "Filename Type Size Used Priority\n";
  const std::string rootMount = "22 1 254:0 / / rw - ext4 /dev/vda rw\n";
  struct Case {
    const char* what;
    std::string mountinfo, swaps;
    bool inUse;
  };
  const Case cases[] = {
      {"neither", rootMount, heading, false},
      {"mounted", rootMount + "50 22 " + number + " / /mnt rw - ext4 " + loop.device() + " rw\n",
       heading, true},
      {"bind mount of a subdirectory",
       rootMount + "50 22 " + number + " /sub /mnt rw - ext4 " + loop.device() + " rw\n", heading,
       true},
      {"swap", rootMount, heading + loop.device() + " partition 16380 0 -2\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempTree proc;
    proc.Write("self/mountinfo", c.mountinfo);
    proc.Write("swaps", c.swaps);
    EXPECT_EQ(LinuxDiskSystem({loop.device()}, "/sys", proc.root()).DiskInUse(loop.device()),
              c.inUse);
  }
}

}  // namespace
}  // namespace kvx
