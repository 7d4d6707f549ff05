// A test fixture for the whole window over one disk: the emulated SATA
// drive's recorded answers (identification, and SMART when asked for),
// unattended, with settings in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "jobs/power_scheme.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "ui/message_box.h"

namespace kvx::test {

class RecordedSataWindowTest : public testing::Test {
 protected:
  explicit RecordedSataWindowTest(bool withSmart) : withSmart_(withSmart) {}
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.root().c_str(), 1);
    SetUnattended(true);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
    const std::string golden = std::string(KVX_TEST_DATA) + "/drives/";
    ata_.inquiry = LoadHexDump(golden + "inquiry-qemu-sata.hex");
    ata_.readCap10 = LoadHexDump(golden + "readcap10-qemu-sata.hex");
    ata_.identify = LoadHexDump(golden + "identify-qemu-sata.hex");
    if (withSmart_) {
      ata_.smartValues = LoadHexDump(golden + "smart-values-qemu-sata.hex");
      ata_.smartThresholds = LoadHexDump(golden + "smart-thresholds-qemu-sata.hex");
    }
    auto disk = std::make_shared<FakeDisk>(131072, 512, "/dev/sda");
    disk->scsiResponder = [this](ScsiRequest& r) { return ata_.Answer(r); };
    system_.paths = {"/dev/sda"};
    system_.disks["/dev/sda"].handle = disk;
  }
  void TearDown() override { SetUnattended(false); }

  TempTree config_;
  FakeAtaDevice ata_;
  FakeDiskSystem system_;

 private:
  bool withSmart_;
};

}  // namespace kvx::test
