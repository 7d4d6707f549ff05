#include "disk/aam_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disk/scsi_commands.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::FakeDiskSystem;

struct AamDrive {
  std::shared_ptr<FakeAtaDevice> device = std::make_shared<FakeAtaDevice>();
  DriveRecord record;

  AamDrive(uint16_t word86, uint16_t word94, FeatureFlag featAam = FeatureFlag::kSupported) {
    device->identify.assign(512, 0);
    SetWord(86, word86);
    SetWord(94, word94);
    auto disk = std::make_shared<FakeDisk>(2048, 512, "/dev/sdq");
    auto answering = device;
    disk->scsiResponder = [answering](ScsiRequest& r) { return answering->Answer(r); };
    record.handle = disk;
    record.devicePath = "/dev/sdq";
    record.featAam = featAam;
  }
  void SetWord(int i, uint16_t v) {
    device->identify[2 * i] = v & 0xFF;
    device->identify[2 * i + 1] = v >> 8;
  }
};

TEST(AamCommands, LevelsAndEnabledBitFromIdentify) {
  AamDrive drive(1u << 9, 0x80FE);
  EXPECT_TRUE(AamIsEnabled(drive.record));
  const int levels = AamReadLevels(drive.record);
  EXPECT_EQ(0x80FE, levels);
  EXPECT_EQ(254, levels & 0xFF);  // current
  EXPECT_EQ(128, levels >> 8);    // recommended
  ASSERT_EQ(2u, drive.device->commands.size());
  for (const auto& c : drive.device->commands) {
    EXPECT_EQ(0xEC, c.cdb[14]);  // IDENTIFY DEVICE
    EXPECT_EQ(0xA0, c.cdb[13]);
  }

  AamDrive disabled(0xFFFF & ~(1u << 9), 0xFEFE);
  EXPECT_FALSE(AamIsEnabled(disabled.record));
  EXPECT_EQ(0xFEFE, AamReadLevels(disabled.record));
}

TEST(AamCommands, IdentifyFailing) {
  AamDrive drive(1u << 9, 0x80FE, FeatureFlag::kNotSupported);  // still asks the drive
  drive.device->identify.clear();
  EXPECT_FALSE(AamIsEnabled(drive.record));
  const int levels = AamReadLevels(drive.record);
  EXPECT_EQ(-1, levels);
  EXPECT_EQ(255, levels & 0xFF);
  EXPECT_EQ(-1, levels >> 8);
  EXPECT_EQ(2u, drive.device->commands.size());
}

TEST(AamCommands, UnknownFeatureTouchesNothing) {
  AamDrive drive(1u << 9, 0x80FE, FeatureFlag::kUnknown);
  EXPECT_FALSE(AamIsEnabled(drive.record));
  EXPECT_EQ(0, AamReadLevels(drive.record));
  EXPECT_TRUE(drive.device->commands.empty());
}

TEST(AamCommands, SetLevelSendsSetFeaturesThenRescans) {
  for (int device : {0, 1}) {
    AamDrive drive(1u << 9, 0x80FE);
    drive.record.ataDevice = device;
    FakeDiskSystem system;
    EXPECT_TRUE(AamSetLevel(drive.record, 200, system));
    ASSERT_EQ(1u, drive.device->commands.size());
    const AtaRegisters regs{0x42, 200, 0, 0, 0, uint8_t(device ? 0xB0 : 0xA0), 0xEF};
    const auto expected = BuildAtaPassThrough16(AtaProtocol::NonData, regs, false);
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()),
              drive.device->commands[0].cdb);
    EXPECT_EQ(DataDirection::None, drive.device->commands[0].direction);
    EXPECT_EQ(std::vector<std::string>{"/dev/sdq"}, system.rescans);
  }
}

// The rescan decides the outcome; a refused command stops before it.
TEST(AamCommands, SetLevelFailures) {
  struct FailingRescan : FakeDiskSystem {
    bool RescanDevice(const std::string& path) override {
      FakeDiskSystem::RescanDevice(path);
      return false;
    }
  };
  AamDrive drive(1u << 9, 0x80FE);
  FailingRescan failing;
  EXPECT_FALSE(AamSetLevel(drive.record, 128, failing));
  EXPECT_EQ(1u, failing.rescans.size());

  auto refusing = std::make_shared<FakeDisk>(2048, 512);
  refusing->scsiResponder = [](ScsiRequest&) { return false; };  // the controller rejects it
  drive.record.handle = refusing;
  FakeDiskSystem system;
  EXPECT_FALSE(AamSetLevel(drive.record, 128, system));
  EXPECT_TRUE(system.rescans.empty());

  drive.record.handle = nullptr;
  EXPECT_FALSE(AamSetLevel(drive.record, 128, system));
  EXPECT_TRUE(system.rescans.empty());
}

}  // namespace
}  // namespace kvx
