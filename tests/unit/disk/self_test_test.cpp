// The self-tests and logs through the drive's own commands, over a
// translation layer that plays the recorded drive and hand-built logs.
#include "disk/self_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "disk/ata_channel.h"
#include "disk/ata_logs.h"
#include "jobs/health_result.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_nvme_device.h"

namespace kvx {
namespace {

const std::string kDrives = std::string(KVX_TEST_DATA) + "/drives/";

std::vector<uint8_t> Load(const std::string& name) { return test::LoadHexDump(kDrives + name); }

struct AtaRig {
  std::shared_ptr<test::FakeAtaDevice> device = std::make_shared<test::FakeAtaDevice>();
  DriveRecord record;

  // The recorded drive: no general purpose logs; gpl sets IDENTIFY word 84 bit 5.
  explicit AtaRig(bool gpl) {
    device->identify = Load("identify-qemu-sata.hex");
    if (gpl) device->identify[2 * 84] |= 0x20;
    device->smartValues = Load("smart-values-qemu-sata.hex");
    device->smartThresholds = Load("smart-thresholds-qemu-sata.hex");
    device->smartLogs[kLogSelfTest] = Load("smart-selftest-log-qemu-sata-one.hex");
    device->smartLogs[kLogSummaryError] = Load("smart-error-log-wrapped.hex");
    device->generalLogs[kLogDirectory] = Load("gpl-directory.hex");
    device->generalLogs[kLogExtSelfTest] = Load("ext-selftest-log-wrapped.hex");
    device->generalLogs[kLogExtComprehensiveError] = Load("ext-error-log.hex");
    auto disk = std::make_shared<test::FakeDisk>(131072, 512);
    disk->scsiResponder = [d = device](ScsiRequest& r) { return d->Answer(r); };
    record.handle = disk;
    record.featSmart = FeatureFlag::kSupported;
    record.feat48BitLba = FeatureFlag::kSupported;
  }
  DriveLogs Logs() { return ReadHealth(record).logs; }
  // Commands of the 16-byte form with READ LOG EXT (2Fh) in them.
  int ReadLogExts() const {
    int n = 0;
    for (const auto& c : device->commands) n += c.cdb.size() == 16 && c.cdb[14] == 0x2F;
    return n;
  }
};

// The extended logs where the drive has the general purpose logs (every
// page the directory names), the SMART ones where it has not, and where a
// bridge knows only the 12-byte form, which carries no 48-bit command.
TEST(AtaDriveLogs, ExtendedWhereTheDriveHasThemElseSmart) {
  AtaRig gpl(true);
  const DriveLogs ext = gpl.Logs();
  EXPECT_TRUE(ext.queried && ext.selfTestLogRead);
  EXPECT_EQ(38u, ext.selfTests.size());
  ASSERT_TRUE(ext.errorLog);
  EXPECT_EQ(2u, ext.errorLog->count);
  EXPECT_EQ(1 + 2 + 1, gpl.ReadLogExts());  // the directory, two pages of 07h, one of 03h

  AtaRig smart(false);
  const DriveLogs plain = smart.Logs();
  EXPECT_EQ(1u, plain.selfTests.size());
  ASSERT_TRUE(plain.errorLog);
  EXPECT_EQ(7u, plain.errorLog->count);
  EXPECT_EQ(0, smart.ReadLogExts());
  EXPECT_TRUE(plain.support.shortTest);
  EXPECT_EQ(54u, plain.support.extendedMinutes);

  AtaRig bridge(true);
  bridge.device->acceptsPassThrough16 = false;
  const DriveLogs twelve = bridge.Logs();
  EXPECT_EQ(1u, twelve.selfTests.size());
  for (const auto& c : bridge.device->commands)
    EXPECT_FALSE(c.cdb.size() == 12 && c.cdb[9] == 0x2F) << "READ LOG EXT in the 12-byte form";
}

// A drive that aborts the log reads still reports what SMART READ DATA says.
TEST(AtaDriveLogs, UnreadableLogs) {
  AtaRig rig(false);
  rig.device->smartLogs.clear();
  const DriveLogs logs = rig.Logs();
  EXPECT_TRUE(logs.support.any());
  EXPECT_FALSE(logs.selfTestLogRead);
  EXPECT_FALSE(logs.errorLog);
}

// Each command's subcommand in LBA low; the state from byte 363.
TEST(AtaSelfTestCommands, SubcommandsAndState) {
  AtaRig rig(false);
  for (const SelfTestCommand c : {SelfTestCommand::kShort, SelfTestCommand::kExtended,
                                  SelfTestCommand::kConveyance, SelfTestCommand::kAbort})
    EXPECT_TRUE(SendSelfTestCommand(rig.record, c));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 127}), rig.device->offlineSubcommands);
  rig.device->smartValues[363] = 0xF3;
  SelfTestState state;
  ASSERT_TRUE(ReadSelfTestState(rig.record, state));
  EXPECT_TRUE(state.running);
  EXPECT_EQ(30, state.remainingPercent);
}

// NVMe: no self-tests on the recorded controller, so no self-test log read;
// with OACS bit 4 the log's state and results, and the error log's entries.
TEST(NvmeDriveLogs, RecordedAndWithSelfTests) {
  auto disk = test::RecordedQemuNvme(kDrives);
  disk->selfTestLog = Load("nvme-selftest-log.hex");
  disk->errorLog = Load("nvme-error-log.hex");
  DriveRecord record;
  record.handle = disk;
  record.nvme = true;
  const DriveLogs none = ReadNvmeLogs(record);
  EXPECT_FALSE(none.support.any());
  EXPECT_FALSE(none.selfTestLogRead);
  ASSERT_TRUE(none.errorLog);  // the controller keeps one entry: the first of the file
  EXPECT_EQ(11u, none.errorLog->count);

  disk->identifyController[256] |= 0x10;
  disk->identifyController[262] = 3;  // four entries
  const DriveLogs logs = ReadNvmeLogs(record);
  EXPECT_TRUE(logs.selfTestLogRead);
  EXPECT_EQ(3u, logs.selfTests.size());
  EXPECT_TRUE(logs.state.running);
  EXPECT_EQ(12u, logs.errorLog->count);
  EXPECT_EQ(2u, logs.errorLog->entries.size());

  EXPECT_TRUE(SendSelfTestCommand(record, SelfTestCommand::kExtended));
  EXPECT_TRUE(SendSelfTestCommand(record, SelfTestCommand::kAbort));
  EXPECT_FALSE(SendSelfTestCommand(record, SelfTestCommand::kConveyance));
  EXPECT_EQ((std::vector<uint8_t>{0x2, 0xF}), disk->selfTestCodes);
}

}  // namespace
}  // namespace kvx
