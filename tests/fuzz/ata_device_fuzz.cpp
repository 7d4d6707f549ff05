// A disk whose every answer comes from the fuzzer: INQUIRY, READ CAPACITY,
// IDENTIFY and SMART sectors of any length, and for each command in turn a
// failure of the transport or CHECK CONDITION with any sense data. The disk
// table, the Info texts and report, SMART, the Health report and the
// temperature label are built over it, as the program builds them.
//
// Input: a flags byte (bit 0 the disk takes SCSI commands, bit 1 the device
// refuses ATA PASS-THROUGH (16), bit 2 it answers IDENTIFY as device 1
// only, bit 3 the temperature in Celsius, bit 4 both units); the sysfs
// identity (vendor, product, revision as length-prefixed texts, the size in
// bytes as 8 bytes, the logical block size as 4); INQUIRY, READ CAPACITY
// (10) and (16) each after a length byte; IDENTIFY, SMART values and
// thresholds each after a 2-byte length; then one byte per command sent:
// 0 the device answers, 1 the command is not sent, 2 the transport fails,
// 3 CHECK CONDITION with the sense data after a length byte, any other
// value that SCSI status with no sense data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jobs/disk_list.h"
#include "disk/ata_channel.h"
#include "disk/disk_enumeration.h"
#include "disk/smart.h"
#include "jobs/health_report.h"
#include "jobs/info_report.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "text/gbk_text.h"

namespace kvx {
namespace {

using fuzz::FuzzInput;
using fuzz::Require;

constexpr uint8_t kTakesCommands = 0x01;
constexpr uint8_t kRefuses16 = 0x02;
constexpr uint8_t kDevice1Only = 0x04;
constexpr uint8_t kCelsius = 0x08;
constexpr uint8_t kBothUnits = 0x10;

enum Answer : uint8_t { kDeviceAnswers = 0, kNotSent = 1, kTransportFails = 2, kSense = 3 };

// Plays one command as the script says, or lets the fake device answer it.
bool Play(FuzzInput& script, test::FakeAtaDevice& device, ScsiRequest& r) {
  const uint8_t answer = script.Take<uint8_t>();
  if (answer == kDeviceAnswers) return device.Answer(r);
  if (answer == kNotSent) return false;
  if (answer == kTransportFails) {
    r.hostStatus = 7;
    return true;
  }
  r.status = answer;
  r.senseLength = 0;
  if (answer == kSense) {
    r.status = 2;
    const std::vector<uint8_t> sense = script.Sized();
    r.senseLength = static_cast<uint8_t>(std::min(sense.size(), r.sense.size()));
    std::copy(sense.begin(), sense.begin() + r.senseLength, r.sense.begin());
  }
  return true;
}

void CheckRecord(const DriveRecord& r) {
  Require(r.model.size() <= kModelMax, "the model fits its field");
  Require(r.firmware.size() <= kFirmwareMax, "the firmware fits its field");
  Require(r.serial.size() <= kSerialMax, "the serial fits its field");
}

}  // namespace
}  // namespace kvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  FuzzInput in(data, size);
  const uint8_t flags = in.Take<uint8_t>();

  auto disk = std::make_shared<test::FakeDisk>(64, 512, "/dev/sda");
  disk->properties.vendor = in.SizedText();
  disk->properties.product = in.SizedText();
  disk->properties.revision = in.SizedText();
  disk->properties.sizeBytes = in.Take<uint64_t>();
  disk->properties.logicalBlockSize = in.Take<uint32_t>();

  test::FakeAtaDevice device;
  device.inquiry = in.Sized();
  device.readCap10 = in.Sized();
  device.readCap16 = in.Sized();
  device.identify = in.Sized<uint16_t>();
  device.smartValues = in.Sized<uint16_t>();
  device.smartThresholds = in.Sized<uint16_t>();
  device.acceptsPassThrough16 = !(flags & kRefuses16);
  device.answersDevice1Only = flags & kDevice1Only;
  if (flags & kTakesCommands)
    disk->scsiResponder = [&](ScsiRequest& r) { return Play(in, device, r); };

  test::FakeDiskSystem system;
  system.paths = {"/dev/sda"};
  system.disks["/dev/sda"].handle = disk;
  DiskTable table;
  EnumerateDisks(system, table);
  Require(table.count == 0 || !DiskListText(system, table).empty(), "a listed disk has a text");
  for (int i = 0; i < table.count; ++i) {
    const DriveRecord& record = table.records[i];
    CheckRecord(record);
    Utf8ToGbk(TextReport(InfoResultOf(record, &system)));

    const HealthResult health = ReadHealth(record);
    Require(health.attributes.size() <= kSmartEntryCount, "at most one row per SMART slot");
    Utf8ToGbk(TextReport(health));
    const int celsius = ReadTemperature(record);
    Require(celsius >= -1 && celsius <= 255, "the temperature is one raw byte or unknown");
    FormatTemperatureLabel(celsius, (flags & kCelsius) ? 1 : 0, (flags & kBothUnits) ? 1 : 0);
  }
  return 0;
}
