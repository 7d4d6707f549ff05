// Identification of the VM's emulated drives, against hdparm in the guest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "disk/ata_identify.h"
#include "disk/disk_enumeration.h"
#include "platform/linux_disk_handle.h"
#include "platform/linux_disk_system.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

DriveRecord Identified(const std::string& path) {
  DriveRecord record;
  record.devicePath = path;
  record.handle = OpenBlockDevice(path, false);
  EXPECT_NE(nullptr, record.handle) << path;
  EXPECT_TRUE(IdentifyDrive(record)) << path;
  return record;
}

// Whether hdparm -I lists a feature among "Commands/features".
bool Listed(const std::string& hdparm, const std::string& name) {
  const size_t features = hdparm.find("Commands/features:");
  return features != std::string::npos && hdparm.find(name, features) != std::string::npos;
}

TEST(VmIdentify, SataDriveAgreesWithHdparm) {
  for (const char* label : {"SATA0", "SATA1"}) {
    const std::string path = vm::Disk(label);
    ASSERT_FALSE(path.empty()) << label;
    SCOPED_TRACE(path);
    const DriveRecord r = Identified(path);
    const std::string hdparm = vm::Run("hdparm -I " + path + " 2>/dev/null");
    ASSERT_NE(std::string::npos, hdparm.find("Model Number:")) << hdparm;
    EXPECT_EQ(vm::ValueAfter(hdparm, "Model Number:"), r.model);
    EXPECT_EQ(vm::ValueAfter(hdparm, "Serial Number:"), r.serial);
    EXPECT_EQ(vm::ValueAfter(hdparm, "Firmware Revision:"), r.firmware);

    // "Supported: 7 6 5 4": the highest listed version is the standard.
    const std::string supported = vm::ValueAfter(hdparm, "Supported:");
    EXPECT_EQ("ATA/ATAPI-" + supported.substr(0, supported.find(' ')), r.standardText);

    // "DMA: sdma0 ... udma4 *udma5": the last Ultra DMA mode and the starred one.
    const std::string udma = vm::ValueAfter(hdparm, "\tDMA:");
    const size_t star = udma.find("*udma");
    ASSERT_NE(std::string::npos, star) << udma;
    const std::string selected = udma.substr(star + 5, 1);
    const std::string highest = udma.substr(udma.rfind("udma") + 4, 1);
    EXPECT_EQ("UDMA 模式 " + highest, r.supportedModeText.substr(0, r.supportedModeText.find(" (")));
    EXPECT_EQ("UDMA 模式 " + selected, r.currentModeText.substr(0, r.currentModeText.find(" (")));

    const std::string sectors = vm::ValueAfter(hdparm, "LBA48  user addressable sectors:");
    EXPECT_EQ(sectors, std::to_string(r.sectorCount));

    struct Flag {
      const char* feature;
      FeatureFlag value;
    } flags[] = {
        {"SMART feature set", r.featSmart},
        {"48-bit Address feature set", r.feat48BitLba},
        {"Write cache", r.featWriteCache},
        {"Host Protected Area feature set", r.featHpa},
        {"Device Configuration Overlay feature set", r.featDco},
        {"Automatic Acoustic Management feature set", r.featAam},
        {"Power Management feature set", r.featPowerMgmt},
        {"Advanced Power Management feature set", r.featApm},
        {"Power-Up In Standby feature set", r.featPuis},
        {"Security Mode feature set", r.featSecurity},
        {"Look-ahead", r.featLookAhead},
        {"DOWNLOAD_MICROCODE", r.featMicrocode},
        {"Native Command Queueing (NCQ)", r.featNcq},
        {"Host-initiated interface power management", r.featHipm},
    };
    for (const Flag& f : flags)
      EXPECT_EQ(Listed(hdparm, f.feature) ? FeatureFlag::kSupported : FeatureFlag::kNotSupported,
                f.value)
          << f.feature;
  }
}

TEST(VmIdentify, UsbDiskKeepsItsScsiIdentity) {
  // usb-storage without an ATA bridge: INQUIRY works, ATA pass-through not.
  const DriveRecord usb = Identified(vm::Disk("USB0"));
  EXPECT_NE("", usb.model);
  EXPECT_EQ(48u * 2048u, usb.sectorCount);
  EXPECT_EQ("", usb.serial);
  EXPECT_EQ(FeatureFlag::kUnknown, usb.featSmart);
  EXPECT_EQ("", usb.standardText);
}

// virtio-scsi: a SCSI disk without ATA behind it, known by its INQUIRY,
// which the kernel shows in sysfs as well.
TEST(VmIdentify, ScsiDiskIsIdentifiedByInquiry) {
  const std::string path = vm::Disk("SCSI0");
  ASSERT_EQ(0u, path.rfind("/dev/sd", 0)) << path;
  const DriveRecord scsi = Identified(path);
  const std::string sysfs = "/sys/block/" + path.substr(5) + "/device/";
  const auto attribute = [&](const char* name, bool trim) {
    std::string value = vm::Run("cat " + sysfs + name);
    value.erase(value.find_last_not_of(trim ? " \n" : "\n") + 1);
    return value;
  };
  // the vendor field keeps its blanks, the product is trimmed
  EXPECT_EQ(attribute("vendor", false) + attribute("model", true), scsi.model);
  EXPECT_EQ(attribute("rev", true), scsi.firmware);
  EXPECT_EQ(32u * 2048u, scsi.sectorCount);
  EXPECT_EQ("", scsi.serial);
  EXPECT_EQ(FeatureFlag::kUnknown, scsi.featSmart);
  EXPECT_EQ("", scsi.standardText);
}

TEST(VmIdentify, EnumerationListsEveryEmulatedDisk) {
  LinuxDiskSystem system;
  DiskTable table;
  EnumerateDisks(system, table);
  // one line per disk the harness attached
  const std::string map = vm::Run("cat \"$KVX_VM_MAP\"");
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), table.count) << map;
  for (int i = 0; i < table.count; ++i) EXPECT_EQ(i, table.records[i].driveNumber);
}

}  // namespace
}  // namespace kvx
