// The disk table over real loop devices: enumeration of named devices,
// volume entries, and the no-volumes rule that guards every write.
#include "disk/disk_enumeration.h"

#include <gtest/gtest.h>

#include "jobs/write_warning_text.h"
#include "jobs/info_report.h"
#include "platform/linux_disk_system.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CommandOutput;
using test::RunCommand;

constexpr uint64_t kMiB = 1024 * 1024;

TEST(LoopDiskTable, NamedDeviceIsListedWithItsVolumes) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(loop.MakeDataAndFatVolumes("label: gpt\nsize=24MiB, type=linux\nsize=16MiB, type=linux\n"));
  const std::string mountPoint = loop.Mount(loop.PartitionPath(1));
  ASSERT_FALSE(mountPoint.empty());

  LinuxDiskSystem system({loop.device()});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  const DriveRecord& r = table.records[0];
  EXPECT_EQ(loop.device(), r.devicePath);
  EXPECT_EQ(0, r.driveNumber);
  EXPECT_EQ(64 * kMiB / 512, r.sectorCount);
  EXPECT_EQ(512u, r.bytesPerSector);
  // A loop device has no identity of its own: it goes by its name.
  const std::string name = loop.device().substr(5);
  EXPECT_EQ(name + " (67 MB)", table.comboTexts[0]);

  ASSERT_EQ(2, r.volumeCount());
  EXPECT_EQ(mountPoint, r.volumes[0].mountPoint);
  EXPECT_EQ("KVXDATA", r.volumes[0].label);
  EXPECT_EQ(24, r.volumes[0].sizeMiB);
  EXPECT_EQ("", r.volumes[1].mountPoint);
  EXPECT_EQ(0x1A2B3C4Du, r.volumes[1].serialNumber);

  int64_t total = 0, free = 0;
  ASSERT_TRUE(GetVolumeSpaceMiB(system, mountPoint, total, free));
  EXPECT_EQ(std::stoll(CommandOutput("df -B1 --output=size " + mountPoint + " | tail -1")) >> 20,
            total);
  std::string root;
  EXPECT_EQ(0, FindPartitionRoot(system, r, 1, root));
  EXPECT_EQ(mountPoint, root);
  EXPECT_EQ(-1, FindPartitionRoot(system, r, 2, root));
  EXPECT_FALSE(HasNoVolumes(system, r));
}

// 256 MiB in 65536 sectors of 4096 bytes: every size text counts those
// sectors, not 512-byte ones.
TEST(LoopDiskTable, SizeTextsCountTheDisksOwnSectors) {
  KVX_ATTACH_LOOP(loop, 256 * kMiB, 4096);
  LinuxDiskSystem system({loop.device()});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  const DriveRecord& r = table.records[0];
  ASSERT_EQ(4096u, r.bytesPerSector);
  EXPECT_EQ(65536u, r.sectorCount);
  const std::string name = loop.device().substr(5);
  EXPECT_EQ(name + " (268 MB)", table.comboTexts[0]);
  EXPECT_EQ("256 MB (~268.4 MB)", BuildInfoTexts(r).capacity);
  EXPECT_EQ("设备: " + name + " (268 MB)", WriteWarningDeviceLine(r));
}

TEST(LoopDiskTable, OnlyABlankDiskHasNoVolumes) {
  struct Case {
    const char* what;
    const char* setup;  // run with the device as $D
    bool noVolumes;
  } cases[] = {
      {"blank", "true", true},
      {"whole-device ext4", "mkfs.ext4 -q -F $D", false},
      {"LVM physical volume", "pvcreate -q -ff -y $D", false},
      {"swap signature", "mkswap $D", false},
      {"empty GPT", "echo 'label: gpt' | sfdisk -q $D", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVX_ATTACH_LOOP(loop, 16 * kMiB);
    loop.OnTeardown("pvremove -q -ff -y " + loop.device() + " 2>/dev/null");
    ASSERT_TRUE(RunCommand("D=" + loop.device() + "; " + c.setup));
    LinuxDiskSystem system({loop.device()});
    DiskTable table;
    EnumerateDisks(system, table);
    ASSERT_EQ(1, table.count);
    EXPECT_EQ(c.noVolumes, HasNoVolumes(system, table.records[0]));
  }
}

}  // namespace
}  // namespace kvx
