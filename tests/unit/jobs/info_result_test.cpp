#include "jobs/info_result.h"

#include <gtest/gtest.h>

#include <string>

#include "jobs/info_report.h"
#include "tests/fakes/fake_disk_system.h"

namespace kvx {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

VolumeEntry Volume(std::string mountPoint, std::string label, int64_t sizeMiB) {
  VolumeEntry v;
  v.devicePath = "/dev/sdb1";
  v.partitionNumber = 1;
  v.mountPoint = std::move(mountPoint);
  v.label = std::move(label);
  v.fileSystem = "ext4";
  v.sizeMiB = sizeMiB;
  v.serialNumber = 0x1A2B3C4D;
  return v;
}

// The record's numbers in base units, the space of mounted volumes only,
// and nothing for a volume whose reading fails.
TEST(InfoResult, OfARecordAndItsVolumes) {
  DriveRecord r;
  r.model = "KVX 4K";
  r.sectorCount = 976754646;
  r.bytesPerSector = 4096;
  r.featSmart = FeatureFlag::kSupported;
  r.featNcq = FeatureFlag::kNotSupported;
  r.volumes = {Volume("/srv", "DATA", 40), Volume("", "FAT", 16), Volume("/gone", "", 8)};
  test::FakeDiskSystem system;
  system.space["/srv"] = {100 * kMiB + 5, 25 * kMiB + 7};

  const InfoResult result = InfoResultOf(r, &system);
  EXPECT_EQ(976754646u * 4096ull, result.capacityBytes);
  EXPECT_EQ(4096u, result.logicalSectorBytes);
  EXPECT_EQ(FeatureFlag::kSupported, result.features[0]);
  EXPECT_EQ(FeatureFlag::kNotSupported, result.features[kInfoFeatureCount - 1]);
  EXPECT_EQ(FeatureFlag::kUnknown, result.features[1]);
  ASSERT_EQ(3u, result.volumes.size());
  EXPECT_TRUE(result.volumes[0].spaceKnown);
  EXPECT_EQ(100 * kMiB + 5, result.volumes[0].totalBytes);
  EXPECT_EQ(25 * kMiB + 7, result.volumes[0].freeBytes);
  EXPECT_EQ(40 * kMiB, result.volumes[0].sizeBytes);
  EXPECT_FALSE(result.volumes[1].spaceKnown);
  EXPECT_FALSE(result.volumes[2].spaceKnown);
  EXPECT_EQ(0u, result.volumes[2].totalBytes);
  EXPECT_FALSE(InfoResultOf(r, nullptr).volumes[0].spaceKnown);
}

// The report of a hand-made result, byte for byte: space in whole MiB.
TEST(InfoTextReport, ByteExact) {
  InfoResult r;
  r.model = "KVX NVME";
  r.firmware = "1.0";
  r.serial = "S1";
  r.sectorCount = 131072;
  r.logicalSectorBytes = 512;
  r.bufferBytes = 262144;
  r.standard = "NVMe 1.4";
  r.features.fill(FeatureFlag::kNotSupported);
  r.features[3] = FeatureFlag::kSupported;   // write cache
  r.features[12] = FeatureFlag::kUnknown;    // reads "no"
  InfoVolume mounted;
  mounted.mountPoint = "/mnt/d";
  mounted.label = "D";
  mounted.fileSystem = "xfs";
  mounted.sizeBytes = 99 * kMiB;
  mounted.spaceKnown = true;
  mounted.totalBytes = 100 * kMiB + kMiB / 2;
  mounted.freeBytes = 25 * kMiB - 1;
  InfoVolume unmounted;
  unmounted.label = "OFF";
  unmounted.fileSystem = "vfat";
  unmounted.serial = 0xABCD;
  unmounted.sizeBytes = 16 * kMiB;
  r.volumes = {mounted, unmounted};
  EXPECT_EQ(
      "Korvex Pro: KVX NVME Information\r\n"
      "\r\n"
      "Firmware version : 1.0\r\n"
      "Serial number    : S1\r\n"
      "Capacity         : 64 MB (~67.1 MB)\r\n"
      "Buffer size      : 256 KB\r\n"
      "Standard         : NVMe 1.4\r\n"
      "Supported mode   : \r\n"
      "Current mode     : \r\n"
      "\r\n"
      "S.M.A.R.T                    : no\r\n"
      "48-bit Address               : no\r\n"
      "Read Look-Ahead              : no\r\n"
      "Write Cache                  : yes\r\n"
      "Host Protected Area          : no\r\n"
      "Device Configuration Overlay : no\r\n"
      "Firmware Upgradable          : no\r\n"
      "Automatic Acoustic Management: no\r\n"
      "Power Management             : no\r\n"
      "Advanced Power Management    : no\r\n"
      "Interface Power Management   : no\r\n"
      "Power-up in Standby          : no\r\n"
      "Security Mode                : no\r\n"
      "Native Command Queuing (NCQ) : no\r\n"
      "\r\n"
      "卷标          : D(/mnt/d)\r\n"
      "容量          : 100 MB\r\n"
      "剩余          : 24 MB\r\n"
      "占用          : 76%\r\n"
      "文件系统      : xfs\r\n"
      "序列号        : \r\n"
      "\r\n"
      "卷标          : OFF \r\n"
      "容量          : 16 MB\r\n"
      "剩余          : \r\n"
      "占用          : \r\n"
      "文件系统      : vfat\r\n"
      "序列号        : 0000-ABCD\r\n"
      "\r\n",
      TextReport(r));
}

}  // namespace
}  // namespace kvx
