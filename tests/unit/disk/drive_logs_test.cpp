// The log parsers over recorded sectors of the VM's emulated drives and
// sectors built per the ATA and NVMe layouts (tests/data/drives).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "disk/ata_logs.h"
#include "disk/nvme_logs.h"
#include "tests/fakes/fake_ata_device.h"

namespace kvx {
namespace {

const std::string kDrives = std::string(KVX_TEST_DATA) + "/drives/";

std::vector<uint8_t> Load(const std::string& name) { return test::LoadHexDump(kDrives + name); }

// An entry as the table writes it: kind, captive, status, remaining, hours, LBA.
struct Entry {
  SelfTestKind kind;
  bool captive;
  SelfTestStatus status;
  std::optional<int> remaining;
  uint64_t hours;
  std::optional<uint64_t> lba;
};

void ExpectEntry(const Entry& want, const SelfTestEntry& got, const std::string& where) {
  EXPECT_EQ(want.kind, got.kind) << where;
  EXPECT_EQ(want.captive, got.captive) << where;
  EXPECT_EQ(want.status, got.status) << where;
  EXPECT_EQ(want.remaining, got.remainingPercent) << where;
  EXPECT_EQ(want.hours, got.lifetimeHours) << where;
  EXPECT_EQ(want.lba, got.firstErrorLba) << where;
}

constexpr auto kShort = SelfTestKind::kShort;
constexpr auto kExtended = SelfTestKind::kExtended;
constexpr auto kPassed = SelfTestStatus::kPassed;

// Log 06h and 07h: the newest first from the index, a wrapped ring read
// back across its end, a passed test without an LBA, a failed one with it.
TEST(AtaSelfTestLog, Table) {
  struct Case {
    const char* file;
    bool extended;
    size_t count;
    std::vector<std::pair<size_t, Entry>> entries;  // position in the result, entry
  };
  const Case cases[] = {
      {"smart-selftest-log-qemu-sata-empty.hex", false, 0, {}},
      {"smart-selftest-log-qemu-sata-one.hex", false, 1, {{0, {kShort, false, kPassed, 0, 4660, {}}}}},
      // 23 short tests then an extended one: the index wrapped to 3.
      {"smart-selftest-log-qemu-sata-wrapped.hex", false, 21,
       {{0, {kExtended, false, kPassed, 0, 4660, {}}}, {1, {kShort, false, kPassed, 0, 4660, {}}},
        {20, {kShort, false, kPassed, 0, 4660, {}}}}},
      {"smart-selftest-log-failed.hex", false, 2,
       {{0, {kExtended, false, SelfTestStatus::kFailedRead, 30, 105, 0x123456}},
        {1, {kShort, false, kPassed, 0, 100, {}}}}},
      // 40 tests in 38 slots over two pages: the index at 2, slot 20 on page 1.
      {"ext-selftest-log-wrapped.hex", true, 38,
       {{0, {kShort, true, SelfTestStatus::kFailedRead, 20, 1040, 0x123456789A}},
        {1, {kShort, false, kPassed, 0, 1039, {}}},
        {2, {kExtended, false, kPassed, 0, 1038, {}}},
        {20, {kExtended, false, kPassed, 0, 1020, {}}},
        {37, {kShort, false, kPassed, 0, 1003, {}}}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Load(c.file);
    ASSERT_EQ(c.extended ? 1024u : 512u, data.size()) << c.file;
    const std::vector<SelfTestEntry> log =
        c.extended ? ParseAtaExtSelfTestLog(data) : ParseAtaSelfTestLog(data.data());
    ASSERT_EQ(c.count, log.size()) << c.file;
    for (const auto& [at, want] : c.entries)
      ExpectEntry(want, log[at], std::string(c.file) + " #" + std::to_string(at));
  }
}

// An index beyond the slots says nothing can be trusted: no entries.
TEST(AtaSelfTestLog, IndexOutOfRangeGivesNoEntries) {
  std::vector<uint8_t> sector = Load("smart-selftest-log-qemu-sata-one.hex");
  sector[508] = 22;
  EXPECT_TRUE(ParseAtaSelfTestLog(sector.data()).empty());
}

struct ErrorWant {
  uint64_t number;
  uint64_t lba;
  uint32_t hours;
  uint32_t timestampMs;
  uint8_t command;
};

// Log 01h and 03h: the device's count, the entries newest first, each
// numbered back from the count, 28-bit and 48-bit LBAs put together.
TEST(AtaErrorLog, Table) {
  struct Case {
    const char* file;
    bool extended;
    uint64_t count;
    std::vector<ErrorWant> entries;
  };
  const Case cases[] = {
      {"smart-error-log-qemu-sata-empty.hex", false, 0, {}},
      {"smart-error-log-wrapped.hex", false, 7,
       {{7, 0x100007, 207, 420000, 0xC8}, {6, 0x100006, 206, 360000, 0xC8}, {5, 0x100005, 205, 300000, 0xC8},
        {4, 0x100004, 204, 240000, 0xC8}, {3, 0x100003, 203, 180000, 0xC8}}},
      {"ext-error-log.hex", true, 2, {{2, 0xAB12345678, 301, 2000, 0x25}, {1, 0x12345678, 300, 1000, 0x25}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Load(c.file);
    const ErrorLog log = c.extended ? ParseAtaExtErrorLog(data) : ParseAtaSummaryErrorLog(data.data());
    EXPECT_EQ(c.count, log.count) << c.file;
    ASSERT_EQ(c.entries.size(), log.entries.size()) << c.file;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const ErrorLogEntry& got = log.entries[i];
      const ErrorWant& want = c.entries[i];
      EXPECT_EQ(want.number, got.number) << c.file << " #" << i;
      EXPECT_EQ(want.lba, got.lba) << c.file << " #" << i;
      EXPECT_EQ(want.hours, got.lifetimeHours) << c.file << " #" << i;
      EXPECT_EQ(want.timestampMs, got.timestampMs) << c.file << " #" << i;
      EXPECT_EQ(want.command, got.command) << c.file << " #" << i;
      EXPECT_EQ(0x40, got.error) << c.file << " #" << i;
      EXPECT_EQ(0x51, got.status) << c.file << " #" << i;
    }
  }
}

// A count below the entries held (lost entries) ends the walk at number 1.
TEST(AtaErrorLog, NoEntryBeyondTheCount) {
  std::vector<uint8_t> sector = Load("smart-error-log-wrapped.hex");
  sector[452] = 2;
  const ErrorLog log = ParseAtaSummaryErrorLog(sector.data());
  ASSERT_EQ(2u, log.entries.size());
  EXPECT_EQ(1u, log.entries.back().number);
}

// SMART READ DATA: the recorded drive offers short and extended tests (2 and
// 54 minutes), no conveyance test, keeps an error log and runs nothing; a
// running test and the extended polling word where the byte says FFh.
TEST(AtaSmartSelfTestFields, RecordedAndRunning) {
  std::vector<uint8_t> data = Load("smart-values-qemu-sata.hex");
  SelfTestSupport s = AtaSelfTestSupport(data.data());
  EXPECT_TRUE(s.shortTest && s.extended);
  EXPECT_FALSE(s.conveyance);
  EXPECT_EQ(2u, s.shortMinutes);
  EXPECT_EQ(54u, s.extendedMinutes);
  EXPECT_TRUE(AtaKeepsErrorLog(data.data()));
  EXPECT_TRUE(AtaKeepsSelfTestLog(data.data()));
  SelfTestState idle = AtaSelfTestState(data.data());
  EXPECT_FALSE(idle.running);
  EXPECT_EQ(kPassed, idle.lastStatus);

  data[363] = 0xF6;  // in progress, 60% left
  data[367] |= 0x20;
  data[373] = 0xFF;
  data[375] = 0x2C;  // 300 minutes
  data[376] = 0x01;
  s = AtaSelfTestSupport(data.data());
  EXPECT_TRUE(s.conveyance);
  EXPECT_EQ(300u, s.extendedMinutes);
  const SelfTestState running = AtaSelfTestState(data.data());
  EXPECT_TRUE(running.running);
  EXPECT_EQ(60, running.remainingPercent);
  EXPECT_FALSE(running.lastStatus);
}

TEST(AtaGplDirectory, PagesPerLog) {
  const std::vector<uint8_t> directory = Load("gpl-directory.hex");
  EXPECT_EQ(2, GplLogPages(directory.data(), kLogExtSelfTest));
  EXPECT_EQ(1, GplLogPages(directory.data(), kLogExtComprehensiveError));
  EXPECT_EQ(0, GplLogPages(directory.data(), kLogSelfTest));
}

// The NVMe self-test log: the operation under way, the results newest
// first without the unused ones, the failing LBA only where it is valid.
TEST(NvmeLogs, SelfTestLog) {
  const std::vector<uint8_t> log = Load("nvme-selftest-log.hex");
  ASSERT_EQ(kNvmeSelfTestLogSize, log.size());
  const SelfTestState state = ParseNvmeSelfTestState(log.data());
  EXPECT_TRUE(state.running);
  EXPECT_EQ(kExtended, state.kind);
  EXPECT_EQ(60, state.remainingPercent);
  const std::vector<SelfTestEntry> entries = ParseNvmeSelfTestLog(log.data());
  ASSERT_EQ(3u, entries.size());
  ExpectEntry({kExtended, false, SelfTestStatus::kFailedSegment, {}, 500, 0x1000}, entries[0], "0");
  ExpectEntry({kShort, false, kPassed, {}, 480, {}}, entries[1], "1");
  ExpectEntry({kShort, false, SelfTestStatus::kAborted, {}, 470, {}}, entries[2], "2");

  std::vector<uint8_t> idle = log;
  idle[0] = 0;
  EXPECT_FALSE(ParseNvmeSelfTestState(idle.data()).running);
}

// The error log: the used entries newest first, the count the newest's.
TEST(NvmeLogs, ErrorLog) {
  const std::vector<uint8_t> data = Load("nvme-error-log.hex");
  const ErrorLog log = ParseNvmeErrorLog(data.data(), data.size() / kNvmeErrorEntrySize);
  EXPECT_EQ(12u, log.count);
  ASSERT_EQ(2u, log.entries.size());
  EXPECT_EQ(12u, log.entries[0].number);
  EXPECT_EQ(0x3000u, log.entries[0].lba);
  EXPECT_EQ(0x281, log.entries[0].nvmeStatus);
  EXPECT_EQ(2, log.entries[0].queueId);
  EXPECT_EQ(0x42, log.entries[0].commandId);
  EXPECT_EQ(11u, log.entries[1].number);
  const std::vector<uint8_t> empty(64, 0);
  EXPECT_EQ(0u, ParseNvmeErrorLog(empty.data(), 1).entries.size());
}

// OACS bit 4 decides whether the controller runs self-tests; EDSTT gives
// the extended one's minutes. The recorded controller has no self-tests.
TEST(NvmeLogs, SelfTestSupportFromIdentify) {
  std::vector<uint8_t> id = Load("identify-ctrl-qemu-nvme.hex");
  EXPECT_FALSE(NvmeSelfTestSupport(id.data()).any());
  EXPECT_EQ(1u, NvmeErrorLogEntries(id.data()));
  id[256] |= 0x10;
  id[316] = 30;
  const SelfTestSupport s = NvmeSelfTestSupport(id.data());
  EXPECT_TRUE(s.shortTest && s.extended);
  EXPECT_FALSE(s.conveyance);
  EXPECT_EQ(30u, s.extendedMinutes);
}

}  // namespace
}  // namespace kvx
