#include "disk/disk_enumeration.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::FakeDiskSystem;

std::shared_ptr<FakeDisk> DiskOf(uint64_t sectors, const std::string& path, const std::string& name) {
  auto disk = std::make_shared<FakeDisk>(1, 512, path);
  disk->properties.product = name;
  disk->properties.sizeBytes = sectors * 512;
  return disk;
}

TEST(DiskComboText, MegabytesUpToOneThousandThenGigabytesOfTheDisksOwnSectors) {
  struct Case {
    uint64_t sectors;
    uint32_t sectorSize;
    const char* text;
  } cases[] = {
      {1953000, 512, "KVX (1000 MB)"},
      {1954953, 512, "KVX (1 GB)"},
      {131072, 512, "KVX (67 MB)"},
      {5860533168ull, 512, "KVX (3000 GB)"},  // 3 TB: beyond 32 bits of sectors
      {0, 512, "KVX (0 MB)"},
      {65536, 4096, "KVX (268 MB)"},  // 256 MiB
      {244369, 4096, "KVX (1000 MB)"},
      {244370, 4096, "KVX (1 GB)"},
      // The same 4 TB disk with 512-byte and with 4096-byte sectors.
      {7814037168ull, 512, "KVX (4001 GB)"},
      {976754646, 4096, "KVX (4001 GB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sectors << " x " << c.sectorSize);
    DriveRecord r;
    r.model = "KVX";
    r.sectorCount = c.sectors;
    r.bytesPerSector = c.sectorSize;
    EXPECT_EQ(c.text, DiskComboText(r));
  }
}

TEST(EnumerateDisks, SkipsDisksThatCannotBeOpenedKeepingTheirNumbers) {
  FakeDiskSystem system;
  system.paths = {"/dev/sda", "/dev/sdb", "/dev/sdc", "/dev/sdd"};
  system.disks["/dev/sda"].handle = DiskOf(1953000, "/dev/sda", "Alpha");
  system.disks["/dev/sdb"].handle = DiskOf(1954953, "/dev/sdb", "Beta");
  system.disks["/dev/sdc"];  // present but refuses the open
  system.disks["/dev/sdd"].handle = DiskOf(131072, "/dev/sdd", "Delta");
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(3, table.count);
  EXPECT_EQ(0, table.records[0].driveNumber);
  EXPECT_EQ(1, table.records[1].driveNumber);
  EXPECT_EQ(3, table.records[2].driveNumber);
  EXPECT_EQ("/dev/sdd", table.records[2].devicePath);
  const std::vector<std::string> combo = {"Alpha (1000 MB)", "Beta (1 GB)", "Delta (67 MB)"};
  EXPECT_EQ(combo, table.comboTexts);
}

// The disk list as a sysfs tree gives it; the opens are the test's.
class SysfsListedDisks : public FakeDiskSystem {
 public:
  explicit SysfsListedDisks(const std::string& sysRoot) : sysfs_({}, sysRoot) {}
  std::vector<std::string> DiskPaths() override { return sysfs_.DiskPaths(); }

 private:
  LinuxDiskSystem sysfs_;
};

TEST(EnumerateDisks, NumbersFollowTheSysfsListWithGaps) {
  test::TempTree tree;
  int minor = 0;
  for (const char* name : {"sdd", "sdb", "loop0", "sda", "sdc", "sr0"}) {
    tree.Write(std::string("block/") + name + "/dev", "8:" + std::to_string(minor++ * 16) + "\n");
    tree.Write(std::string("block/") + name + "/size", "2048\n");
  }
  SysfsListedDisks system(tree.root());
  for (const char* name : {"/dev/sda", "/dev/sdb", "/dev/sdd"})
    system.disks[name].handle = DiskOf(1953000, name, name + 5);
  system.disks["/dev/sdc"];  // listed, but the open fails
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(3, table.count);
  const int numbers[] = {0, 1, 3};
  const char* paths[] = {"/dev/sda", "/dev/sdb", "/dev/sdd"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(numbers[i], table.records[i].driveNumber);
    EXPECT_EQ(paths[i], table.records[i].devicePath);
  }
  EXPECT_EQ("sdd (1000 MB)", table.comboTexts[2]);
}

TEST(EnumerateDisks, AtMostSixteenDisksAndAnEmptyTable) {
  FakeDiskSystem system;
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/dev/vd" + std::string(1, char('a' + i));
    system.paths.push_back(path);
    system.disks[path].handle = DiskOf(2048, path, "V");
  }
  DiskTable table;
  EnumerateDisks(system, table);
  EXPECT_EQ(16, table.count);
  EXPECT_EQ(15, table.records[15].driveNumber);

  FakeDiskSystem none;
  none.paths = {"/dev/vda"};
  none.disks["/dev/vda"];
  EnumerateDisks(none, table);
  EXPECT_EQ(0, table.count);
  EXPECT_TRUE(table.comboTexts.empty());
  EXPECT_EQ(nullptr, table.records[0].handle);
}

TEST(MapVolumes, EntriesFromTheSystemsVolumes) {
  FakeDiskSystem system;
  DriveRecord record;
  record.devicePath = "/dev/sda";
  auto& volumes = system.disks["/dev/sda"].volumes;
  volumes.push_back({"/dev/sda1", 1, "/mnt/data", "ext4", "KVXDATA",
                     "5f3b9c2e-1111-2222-3333-444455556666", 100ull << 20});
  volumes.push_back({"/dev/sda2", 2, "", "vfat", "KVXFAT", "1A2B-3C4D", (50ull << 20) + 12345});
  volumes.push_back({"/dev/sda3", 3, "", "", "", "", 4096});
  MapVolumes(system, record);
  ASSERT_EQ(3, record.volumeCount());
  const VolumeEntry& a = record.volumes[0];
  EXPECT_EQ("/mnt/data", a.mountPoint);
  EXPECT_EQ("ext4", a.fileSystem);
  EXPECT_EQ("KVXDATA", a.label);
  EXPECT_EQ(100, a.sizeMiB);
  EXPECT_EQ(0x5f3b9c2eu, a.serialNumber);
  EXPECT_EQ(1, a.partitionNumber);
  EXPECT_EQ(50, record.volumes[1].sizeMiB);
  EXPECT_EQ(0x1A2B3C4Du, record.volumes[1].serialNumber);
  EXPECT_EQ("", record.volumes[2].mountPoint);
  EXPECT_EQ(0u, record.volumes[2].serialNumber);

  // The 33rd volume is not recorded.
  volumes.resize(40, volumes[2]);
  MapVolumes(system, record);
  EXPECT_EQ(32, record.volumeCount());
}

TEST(VolumeSerialFromUuid, FirstEightHexDigits) {
  EXPECT_EQ(0x1A2B3C4Du, VolumeSerialFromUuid("1A2B-3C4D"));
  EXPECT_EQ(0xdeadbeefu, VolumeSerialFromUuid("deadbeef-0000-4000-8000-000000000000"));
  EXPECT_EQ(0x00000000u, VolumeSerialFromUuid(""));
  EXPECT_EQ(0x00000000u, VolumeSerialFromUuid("12AB"));        // too short
  EXPECT_EQ(0x00000000u, VolumeSerialFromUuid("zz00-0000"));   // not hex
  EXPECT_EQ(0x89ABCDEFu, VolumeSerialFromUuid("89ABCDEF01234567"));  // NTFS-style
}

TEST(VolumeServices, PartitionRootSpaceAndNoVolumes) {
  FakeDiskSystem system;
  DriveRecord record;
  record.devicePath = "/dev/sda";
  system.disks["/dev/sda"].volumes = {{"/dev/sda1", 1, "", "ext4", "", "", 1 << 20},
                                      {"/dev/sda2", 2, "/srv", "ext4", "", "", 1 << 20}};
  std::string root = "stale";
  EXPECT_EQ(-1, FindPartitionRoot(system, record, 1, root));  // not mounted
  EXPECT_EQ("", root);
  EXPECT_EQ(1, FindPartitionRoot(system, record, 2, root));
  EXPECT_EQ("/srv", root);
  EXPECT_EQ(-1, FindPartitionRoot(system, record, 7, root));

  system.space["/srv"] = {100ull << 20, (25ull << 20) + 999};
  int64_t total = 0, free = 0;
  ASSERT_TRUE(GetVolumeSpaceMiB(system, "/srv", total, free));
  EXPECT_EQ(100, total);
  EXPECT_EQ(25, free);
  EXPECT_FALSE(GetVolumeSpaceMiB(system, "/nowhere", total, free));

  // A recorded volume, or anything the system still sees on the disk, counts.
  DriveRecord blank;
  blank.devicePath = "/dev/sdb";
  system.disks["/dev/sdb"].inUse = false;
  EXPECT_TRUE(HasNoVolumes(system, blank));
  system.disks["/dev/sdb"].inUse = true;
  EXPECT_FALSE(HasNoVolumes(system, blank));
  system.disks["/dev/sdb"].inUse = false;
  blank.volumes.push_back({});
  EXPECT_FALSE(HasNoVolumes(system, blank));
  DriveRecord unknown;
  unknown.devicePath = "/dev/sdz";
  EXPECT_FALSE(HasNoVolumes(system, unknown));
}

}  // namespace
}  // namespace kvx
