#include "disk/nvme_smart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disk/ata_identify.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_nvme_device.h"

namespace kvx {
namespace {

const std::string kDrives = std::string(KVX_TEST_DATA) + "/drives";

// SMART / Health Information log offsets.
constexpr size_t kWarning = 0, kTemperature = 1, kSpare = 3, kSpareThreshold = 4, kUsed = 5,
                 kDataUnitsRead = 32, kHostWrites = 80, kPowerOnHours = 128, kMediaErrors = 160;

std::vector<uint8_t> Log() {
  std::vector<uint8_t> log(512, 0);
  log[kTemperature] = 0x2E;  // 302 K
  log[kTemperature + 1] = 0x01;
  log[kSpare] = 100;
  log[kSpareThreshold] = 10;
  return log;
}

void PutCounter(std::vector<uint8_t>& log, size_t offset, uint64_t low, uint64_t high) {
  for (int i = 0; i < 8; ++i) {
    log[offset + i] = static_cast<uint8_t>(low >> (8 * i));
    log[offset + 8 + i] = static_cast<uint8_t>(high >> (8 * i));
  }
}

TEST(NvmeSmart, RecordedQemuLog) {
  const std::vector<uint8_t> bytes = test::LoadHexDump(kDrives + "/smart-log-qemu-nvme.hex");
  ASSERT_EQ(kNvmeSmartLogSize, bytes.size());
  const NvmeSmartLog log = ParseNvmeSmartLog(bytes.data());
  // smartctl -a /dev/nvme0 in the VM, the same boot: Critical Warning 0x00,
  // Temperature 50 Celsius, Available Spare 0%, Threshold 0%, Percentage Used
  // 0%, Data Units Read 1, Host Read Commands 3, the rest 0.
  EXPECT_EQ(0, log.criticalWarning);
  EXPECT_EQ(323, log.temperatureKelvin);
  EXPECT_EQ(50, NvmeCelsius(log));
  EXPECT_EQ(0, log.availableSpare);
  EXPECT_EQ(0, log.spareThreshold);
  EXPECT_EQ("1", CounterText(log.dataUnitsRead));
  EXPECT_EQ("3", CounterText(log.hostReadCommands));
  EXPECT_EQ("0", CounterText(log.powerOnHours));
  const std::vector<NvmeHealthRow> rows = NvmeHealthRows(log);
  ASSERT_EQ(14u, rows.size());
  for (const NvmeHealthRow& r : rows) EXPECT_EQ(AttributeStatus::Ok, r.status) << r.name;
  EXPECT_EQ(AttributeStatus::Ok, NvmeVerdict(rows, log));
}

TEST(NvmeSmart, CountersAreShownWhole) {
  const struct {
    uint64_t low, high;
    const char* text;
  } cases[] = {
      {0, 0, "0"},
      {4294967296, 0, "4294967296"},
      {UINT64_MAX, 0, "18446744073709551615"},
      {0, 1, "18446744073709551616"},
      {12345, 1, "18446744073709563961"},
      {UINT64_MAX, UINT64_MAX, "340282366920938463463374607431768211455"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, CounterText({c.low, c.high}));
    std::vector<uint8_t> bytes = Log();
    PutCounter(bytes, kDataUnitsRead, c.low, c.high);
    PutCounter(bytes, kHostWrites, c.low, c.high);
    PutCounter(bytes, kPowerOnHours, c.low, c.high);
    const NvmeSmartLog log = ParseNvmeSmartLog(bytes.data());
    EXPECT_EQ(c.text, CounterText(log.dataUnitsRead));
    EXPECT_EQ(c.text, CounterText(log.hostWriteCommands));
    EXPECT_EQ(c.text, CounterText(log.powerOnHours));
  }
}

// Row offsets: 00 critical warning, 01 temperature, 03 spare, 05 used, A0 media errors.
TEST(NvmeSmart, CriticalWarningBitsFailTheRowsTheyName) {
  const struct {
    const char* what;
    uint8_t warning;
    uint8_t used;
    uint64_t mediaErrors;
    std::vector<uint8_t> failed, warned;
    AttributeStatus verdict;
  } cases[] = {
      {"none", 0x00, 0, 0, {}, {}, AttributeStatus::Ok},
      {"spare below threshold", kNvmeWarnSpare, 0, 0, {0x00, 0x03}, {}, AttributeStatus::Failed},
      {"temperature", kNvmeWarnTemperature, 0, 0, {0x00, 0x01}, {}, AttributeStatus::Failed},
      {"reliability", kNvmeWarnReliability, 0, 0, {0x00, 0xA0}, {}, AttributeStatus::Failed},
      {"read-only", kNvmeWarnReadOnly, 0, 0, {0x00}, {}, AttributeStatus::Failed},
      {"volatile backup", kNvmeWarnVolatileBackup, 0, 0, {0x00}, {}, AttributeStatus::Failed},
      {"persistent memory read-only", kNvmeWarnPersistentMemory, 0, 0, {0x00}, {},
       AttributeStatus::Failed},
      {"all bits", 0x3F, 0, 0, {0x00, 0x01, 0x03, 0xA0}, {}, AttributeStatus::Failed},
      {"worn out", 0x00, 100, 0, {}, {0x05}, AttributeStatus::OkWithWarning},
      {"past its rated life", 0x00, 255, 0, {}, {0x05}, AttributeStatus::OkWithWarning},
      {"nearly worn", 0x00, 99, 0, {}, {}, AttributeStatus::Ok},
      {"media errors", 0x00, 0, 1, {}, {0xA0}, AttributeStatus::OkWithWarning},
      {"warned and failed", kNvmeWarnTemperature, 100, 2, {0x00, 0x01}, {0x05, 0xA0},
       AttributeStatus::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = Log();
    bytes[kWarning] = c.warning;
    bytes[kUsed] = c.used;
    PutCounter(bytes, kMediaErrors, c.mediaErrors, 0);
    const NvmeSmartLog log = ParseNvmeSmartLog(bytes.data());
    const std::vector<NvmeHealthRow> rows = NvmeHealthRows(log);
    for (const NvmeHealthRow& r : rows) {
      const auto in = [&](const std::vector<uint8_t>& list) {
        return std::find(list.begin(), list.end(), r.offset) != list.end();
      };
      const AttributeStatus want = in(c.failed)   ? AttributeStatus::Failed
                                   : in(c.warned) ? AttributeStatus::OkWithWarning
                                                  : AttributeStatus::Ok;
      EXPECT_EQ(want, r.status) << r.name;
    }
    EXPECT_EQ(c.verdict, NvmeVerdict(rows, log));
  }
}

TEST(NvmeSmart, RowValuesAndThreshold) {
  std::vector<uint8_t> bytes = Log();
  bytes[kWarning] = 0x05;
  bytes[kUsed] = 7;
  PutCounter(bytes, kPowerOnHours, 1234, 0);
  const std::vector<NvmeHealthRow> rows = NvmeHealthRows(ParseNvmeSmartLog(bytes.data()));
  ASSERT_EQ(14u, rows.size());
  const struct {
    uint8_t offset;
    const char* value;
    const char* threshold;
  } want[] = {{0x00, "0x05", ""}, {0x01, "29", ""}, {0x03, "100", "10"}, {0x05, "7", ""},
              {0x80, "1234", ""}};
  for (const auto& w : want) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const NvmeHealthRow& r) { return r.offset == w.offset; });
    ASSERT_NE(rows.end(), row) << int{w.offset};
    EXPECT_EQ(w.value, row->value) << row->name;
    EXPECT_EQ(w.threshold, row->threshold) << row->name;
  }
  bytes[kTemperature] = bytes[kTemperature + 1] = 0;
  EXPECT_EQ(-1, NvmeCelsius(ParseNvmeSmartLog(bytes.data())));
}

TEST(NvmeSmart, TemperatureOfAnNvmeDiskComesFromItsLog) {
  auto disk = test::RecordedQemuNvme(kDrives);
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ(50, ReadTemperature(r));
  EXPECT_EQ(NvmeAdminRead::SmartHealthLog, disk->reads.back());
  disk->smartLog.clear();
  EXPECT_EQ(-1, ReadTemperature(r));
}

}  // namespace
}  // namespace kvx
