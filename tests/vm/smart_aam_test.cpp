// SMART and acoustic management on the VM's emulated SATA disk, against
// smartctl and hdparm in the guest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/aam_commands.h"
#include "disk/ata_identify.h"
#include "disk/smart.h"
#include "platform/linux_disk_handle.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/smartctl_table.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

DriveRecord SataDisk() {
  DriveRecord record;
  record.devicePath = vm::Disk("SATA0");
  record.handle = OpenBlockDevice(record.devicePath, false);
  EXPECT_NE(nullptr, record.handle) << record.devicePath;
  EXPECT_TRUE(IdentifyDrive(record)) << record.devicePath;
  return record;
}

// smartctl shows 190 as a temperature by default; raw48 prints the number
// the Health page shows (the drive sets no raw byte above byte 3).
TEST(VmSmart, SataRowsAgreeWithSmartctl) {
  const DriveRecord record = SataDisk();
  ASSERT_EQ(FeatureFlag::kSupported, record.featSmart);
  SendCmdOutImage values{}, thresholds{};
  ASSERT_TRUE(ReadSmartData(record, values, thresholds));
  const std::vector<SmartAttribute> rows = ParseSmartAttributes(values, thresholds);

  const std::string smartctl = vm::Run("smartctl -A -v 190,raw48 " + record.devicePath);
  const std::vector<test::SmartctlRow> reference = test::ParseSmartctlAttributes(smartctl);
  ASSERT_FALSE(reference.empty()) << smartctl;
  ASSERT_EQ(reference.size(), rows.size()) << smartctl;
  test::ExpectSameAttributes(reference, rows);
  bool reports194 = false;
  for (const SmartAttribute& row : rows) reports194 = reports194 || row.id == kAttrTemperature;
  // The emulated drive reports airflow temperature (190) only.
  EXPECT_FALSE(reports194);
  EXPECT_EQ(-1, ReadTemperature(record));
}

// What hdparm -M says of the disk's acoustic management.
std::string HdparmAcoustic(const std::string& path) {
  const std::string out = vm::Run("hdparm -M " + path + " 2>&1");
  const std::string value = vm::ValueAfter(out, "acoustic");
  const size_t start = value.find_first_not_of("= ");
  return start == std::string::npos ? "" : value.substr(start);
}

// The emulated drive lacks AAM (hdparm: "not supported") but accepts
// SET FEATURES 42h without an error, so the level reads back as 0.
TEST(VmAam, SetLevelThenReadLevelsOnTheSataDisk) {
  const DriveRecord record = SataDisk();
  ASSERT_EQ("not supported", HdparmAcoustic(record.devicePath));
  EXPECT_EQ(FeatureFlag::kNotSupported, record.featAam);
  EXPECT_FALSE(AamIsEnabled(record));
  EXPECT_EQ(0, AamReadLevels(record));

  LinuxDiskSystem system;
  EXPECT_TRUE(AamSetLevel(record, 200, system));
  EXPECT_FALSE(AamIsEnabled(record));
  EXPECT_EQ(0, AamReadLevels(record));
  EXPECT_EQ("not supported", HdparmAcoustic(record.devicePath));
}

}  // namespace
}  // namespace kvx
