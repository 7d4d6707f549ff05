// The emulated NVMe drive through its admin commands, against smartctl and
// (where the VM has it) nvme-cli run in the guest.
#include <gtest/gtest.h>

#include <string>

#include "disk/ata_identify.h"
#include "disk/nvme_smart.h"
#include "disk/smart.h"
#include "platform/linux_disk_handle.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

DriveRecord IdentifiedNvme() {
  DriveRecord record;
  record.devicePath = vm::Disk("NVME0");
  record.handle = OpenBlockDevice(record.devicePath, false);
  EXPECT_NE(nullptr, record.handle) << record.devicePath;
  EXPECT_TRUE(IdentifyDrive(record));
  return record;
}

std::string Smartctl() { return vm::Run("smartctl -a " + vm::Env("KVX_VM_NVME0_CTRL")); }

// "Optional Admin Commands (0x010a):" gives 0x010a.
unsigned HexInBrackets(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " (0x");
  return at == std::string::npos ? 0xFFFFFFFF : std::stoul(text.substr(at + key.size() + 2), nullptr, 16);
}

TEST(VmNvme, IdentificationAgreesWithSmartctl) {
  const DriveRecord r = IdentifiedNvme();
  const std::string smartctl = Smartctl();
  ASSERT_NE(std::string::npos, smartctl.find("Model Number:")) << smartctl;
  EXPECT_TRUE(r.nvme);
  EXPECT_EQ(vm::ValueAfter(smartctl, "Model Number:"), r.model);
  EXPECT_EQ(vm::ValueAfter(smartctl, "Serial Number:"), r.serial);
  EXPECT_EQ(vm::ValueAfter(smartctl, "Firmware Version:"), r.firmware);
  EXPECT_EQ("NVMe " + vm::ValueAfter(smartctl, "NVMe Version:"), r.standardText);
  const std::string sysSize = vm::Run("cat /sys/block/nvme0n1/size");
  EXPECT_EQ(std::stoull(sysSize) * 512, r.sectorCount * r.bytesPerSector);

  const unsigned oacs = HexInBrackets(smartctl, "Optional Admin Commands");
  const unsigned frmw = HexInBrackets(smartctl, "Firmware Updates");
  ASSERT_NE(0xFFFFFFFFu, oacs);
  ASSERT_NE(0xFFFFFFFFu, frmw);
  const auto flag = [](bool b) { return b ? FeatureFlag::kSupported : FeatureFlag::kNotSupported; };
  EXPECT_EQ(flag(oacs & 1), r.featSecurity);
  EXPECT_EQ(flag((oacs & 4) && !((frmw & 1) && ((frmw >> 1) & 7) == 1)), r.featMicrocode);
  // One line per power state under the table's heading.
  const std::string states = vm::Run("smartctl -c " + vm::Env("KVX_VM_NVME0_CTRL") +
                                     " | sed -n '/^ St Op/,/^$/p' | grep -c '^ *[0-9]'");
  EXPECT_EQ(flag(std::stoi(states) > 1), r.featPowerMgmt);
  EXPECT_EQ(FeatureFlag::kSupported, r.featSmart);

  const std::string idCtrl = vm::Run("nvme id-ctrl " + vm::Env("KVX_VM_NVME0_CTRL") + " 2>/dev/null");
  if (idCtrl.find("vwc") == std::string::npos) GTEST_SKIP() << "no nvme-cli in the VM";
  EXPECT_EQ(flag(std::stoul(vm::ValueAfter(idCtrl, "vwc       :"), nullptr, 16) & 1),
            r.featWriteCache);
  EXPECT_EQ(std::stoul(vm::ValueAfter(idCtrl, "oacs      :"), nullptr, 16), oacs);
}

TEST(VmNvme, HealthLogAndTemperatureLabelAgreeWithSmartctl) {
  const DriveRecord r = IdentifiedNvme();
  NvmeSmartLog log;
  ASSERT_TRUE(ReadNvmeSmartLog(r, log));
  const int celsius = ReadTemperature(r);
  const std::string smartctl = Smartctl();
  const std::string temperature = vm::ValueAfter(smartctl, "Temperature:");
  ASSERT_NE("", temperature) << smartctl;
  EXPECT_EQ(temperature, std::to_string(celsius) + " Celsius");
  EXPECT_EQ(temperature.substr(0, temperature.find(' ')) + "℃", FormatTemperatureLabel(celsius, 1, 0).text);
  EXPECT_EQ(std::stoi(vm::ValueAfter(smartctl, "Critical Warning:"), nullptr, 16), log.criticalWarning);
  EXPECT_EQ(vm::ValueAfter(smartctl, "Available Spare:"), std::to_string(log.availableSpare) + "%");
  EXPECT_EQ(vm::ValueAfter(smartctl, "Available Spare Threshold:"),
            std::to_string(log.spareThreshold) + "%");
  EXPECT_EQ(vm::ValueAfter(smartctl, "Percentage Used:"), std::to_string(log.percentageUsed) + "%");
  // smartctl groups thousands with commas and adds a size in brackets.
  const auto number = [&](const char* key) {
    std::string v = vm::ValueAfter(smartctl, key);
    v = v.substr(0, v.find(' '));
    std::erase(v, ',');
    return v;
  };
  EXPECT_EQ(number("Power Cycles:"), CounterText(log.powerCycles));
  EXPECT_EQ(number("Power On Hours:"), CounterText(log.powerOnHours));
  EXPECT_EQ(number("Unsafe Shutdowns:"), CounterText(log.unsafeShutdowns));
  EXPECT_EQ(number("Media and Data Integrity Errors:"), CounterText(log.mediaErrors));
  EXPECT_EQ(number("Error Information Log Entries:"), CounterText(log.errorLogEntries));
  EXPECT_EQ(number("Controller Busy Time:"), CounterText(log.busyMinutes));
  EXPECT_EQ(number("Data Units Written:"), CounterText(log.dataUnitsWritten));
  EXPECT_EQ(number("Host Write Commands:"), CounterText(log.hostWriteCommands));
}

}  // namespace
}  // namespace kvx
