#include "disk/ata_logs.h"

#include <algorithm>

namespace kvx {
namespace {

// SMART READ DATA offsets.
constexpr size_t kSelfTestExecStatus = 363;
constexpr size_t kOfflineCapability = 367;
constexpr size_t kErrorLogCapability = 370;
constexpr size_t kShortPolling = 372;
constexpr size_t kExtendedPolling = 373;
constexpr size_t kConveyancePolling = 374;
constexpr size_t kExtendedPollingWord = 375;
constexpr uint8_t kCapSelfTest = 1 << 4;
constexpr uint8_t kCapConveyance = 1 << 5;

// Log 06h: 21 descriptors of 24 bytes from byte 2, the index at 508.
constexpr size_t kSelfTestSlots = 21;
constexpr size_t kSelfTestDescriptor = 24;
constexpr size_t kSelfTestIndex = 508;
// Log 07h: per page 19 descriptors of 26 bytes from byte 4, the index at 2-3 of page 0.
constexpr size_t kExtSelfTestSlotsPerPage = 19;
constexpr size_t kExtSelfTestDescriptor = 26;
// Log 01h: 5 entries of 90 bytes from byte 2, the index at 1, the count at 452-453.
constexpr size_t kSummarySlots = 5;
constexpr size_t kSummaryEntry = 90;
constexpr size_t kSummaryCount = 452;
// Log 03h: per page 4 entries of 124 bytes from byte 4, the index at 2-3, the count at 500-501.
constexpr size_t kExtErrorSlotsPerPage = 4;
constexpr size_t kExtErrorEntry = 124;
constexpr size_t kExtErrorCount = 500;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }
uint64_t Le48(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le16(p + 4)) << 32); }

bool AllZero(const uint8_t* p, size_t n) { return std::all_of(p, p + n, [](uint8_t b) { return b == 0; }); }

SelfTestStatus StatusOfNibble(uint8_t nibble) {
  static constexpr SelfTestStatus kByValue[] = {
      SelfTestStatus::kPassed,         SelfTestStatus::kAborted,
      SelfTestStatus::kInterrupted,    SelfTestStatus::kFatalError,
      SelfTestStatus::kFailedUnknown,  SelfTestStatus::kFailedElectrical,
      SelfTestStatus::kFailedServo,    SelfTestStatus::kFailedRead,
      SelfTestStatus::kFailedHandling,
  };
  if (nibble < std::size(kByValue)) return kByValue[nibble];
  return nibble == 0xF ? SelfTestStatus::kInProgress : SelfTestStatus::kUnknown;
}

// The LBA low register of the command that ran the test: its subcommand,
// bit 7 set for the captive forms.
void SetKind(SelfTestEntry& entry, uint8_t number) {
  entry.captive = (number & 0x80) != 0;
  switch (number & 0x7F) {
    case 0: entry.kind = SelfTestKind::kOffline; break;
    case 1: entry.kind = SelfTestKind::kShort; break;
    case 2: entry.kind = SelfTestKind::kExtended; break;
    case 3: entry.kind = SelfTestKind::kConveyance; break;
    case 4: entry.kind = SelfTestKind::kSelective; break;
    default: entry.kind = SelfTestKind::kVendor; entry.captive = number >= 0x90; break;
  }
}

// One descriptor: number, status byte, hours, checkpoint, then the failing
// LBA, all ones where the drive gives none.
SelfTestEntry SelfTestOf(const uint8_t* d, uint64_t lba, uint64_t noLba) {
  SelfTestEntry entry;
  SetKind(entry, d[0]);
  entry.status = StatusOfNibble(d[1] >> 4);
  entry.remainingPercent = (d[1] & 0x0F) * 10;
  entry.lifetimeHours = Le16(d + 2);
  if (SelfTestFailed(entry.status) && lba != noLba) entry.firstErrorLba = lba;
  return entry;
}

// A log's ring of slots: where each lies, how many, the newest (counted
// from 1, 0 for none) and the size of one.
struct Ring {
  const uint8_t* base;
  size_t slots;
  size_t index;
  size_t entrySize;
  const uint8_t* (*at)(const uint8_t* base, size_t slot);
};

// Visits the slots from the newest backwards, each once, until visit
// returns false.
template <class Visit>
void NewestFirst(const Ring& ring, Visit visit) {
  if (ring.index == 0 || ring.index > ring.slots) return;
  for (size_t n = 0; n < ring.slots; ++n) {
    const uint8_t* entry = ring.at(ring.base, (ring.index - 1 + ring.slots - n) % ring.slots);
    if (!visit(entry)) return;
  }
}

// Empty descriptors (never written) are passed over.
template <class Decode>
std::vector<SelfTestEntry> SelfTests(const Ring& ring, Decode decode) {
  std::vector<SelfTestEntry> entries;
  NewestFirst(ring, [&](const uint8_t* d) {
    if (!AllZero(d, ring.entrySize)) entries.push_back(decode(d));
    return true;
  });
  return entries;
}

// The error's number, counted back from the device's count; an empty entry
// or no number left (lost entries) ends the walk.
template <class Decode>
ErrorLog Errors(const Ring& ring, uint64_t count, Decode decode) {
  ErrorLog log;
  log.count = count;
  uint64_t number = count;
  NewestFirst(ring, [&](const uint8_t* e) {
    if (number == 0 || AllZero(e, ring.entrySize)) return false;
    ErrorLogEntry entry = decode(e);
    entry.number = number--;
    log.entries.push_back(entry);
    return true;
  });
  return log;
}

const uint8_t* SelfTestAt(const uint8_t* sector, size_t slot) {
  return sector + 2 + slot * kSelfTestDescriptor;
}
const uint8_t* ExtSelfTestAt(const uint8_t* pages, size_t slot) {
  return pages + (slot / kExtSelfTestSlotsPerPage) * kAtaLogPageSize + 4 +
         (slot % kExtSelfTestSlotsPerPage) * kExtSelfTestDescriptor;
}
const uint8_t* SummaryAt(const uint8_t* sector, size_t slot) { return sector + 2 + slot * kSummaryEntry; }
const uint8_t* ExtErrorAt(const uint8_t* pages, size_t slot) {
  return pages + (slot / kExtErrorSlotsPerPage) * kAtaLogPageSize + 4 +
         (slot % kExtErrorSlotsPerPage) * kExtErrorEntry;
}

// Five command structures, the last the one that failed, then the error structure.
ErrorLogEntry SummaryEntry(const uint8_t* e) {
  const uint8_t* failed = e + 4 * 12;
  const uint8_t* error = e + 60;
  ErrorLogEntry entry;
  entry.command = failed[7];
  entry.timestampMs = Le32(failed + 8);
  entry.error = error[1];
  entry.status = error[7];
  entry.lba = error[3] | (error[4] << 8) | (error[5] << 16) | (uint64_t{error[6] & 0x0Fu} << 24);
  entry.lifetimeHours = Le16(error + 28);
  return entry;
}

// The extended structures keep each register's low byte before its high one:
// LBA 7:0, 31:24, 15:8, 39:32, 23:16, 47:40.
uint64_t ExtLba(const uint8_t* p) {
  return p[0] | (uint64_t{p[2]} << 8) | (uint64_t{p[4]} << 16) | (uint64_t{p[1]} << 24) |
         (uint64_t{p[3]} << 32) | (uint64_t{p[5]} << 40);
}

ErrorLogEntry ExtEntry(const uint8_t* e) {
  const uint8_t* failed = e + 4 * 18;
  const uint8_t* error = e + 90;
  ErrorLogEntry entry;
  entry.command = failed[12];
  entry.timestampMs = Le32(failed + 14);
  entry.error = error[1];
  entry.status = error[11];
  entry.lba = ExtLba(error + 4);
  entry.lifetimeHours = Le16(error + 32);
  return entry;
}

}  // namespace

SelfTestSupport AtaSelfTestSupport(const uint8_t* smartData) {
  SelfTestSupport support;
  const uint8_t capability = smartData[kOfflineCapability];
  support.shortTest = support.extended = (capability & kCapSelfTest) != 0;
  support.conveyance = (capability & kCapConveyance) != 0;
  support.shortMinutes = smartData[kShortPolling];
  support.extendedMinutes = smartData[kExtendedPolling] == 0xFF
                                ? Le16(smartData + kExtendedPollingWord)
                                : smartData[kExtendedPolling];
  support.conveyanceMinutes = smartData[kConveyancePolling];
  return support;
}

SelfTestState AtaSelfTestState(const uint8_t* smartData) {
  const uint8_t exec = smartData[kSelfTestExecStatus];
  SelfTestState state;
  const SelfTestStatus status = StatusOfNibble(exec >> 4);
  state.running = status == SelfTestStatus::kInProgress;
  if (state.running) state.remainingPercent = (exec & 0x0F) * 10;
  else state.lastStatus = status;
  return state;
}

bool AtaKeepsErrorLog(const uint8_t* smartData) { return (smartData[kErrorLogCapability] & 1) != 0; }

bool AtaKeepsSelfTestLog(const uint8_t* smartData) {
  return (smartData[kOfflineCapability] & kCapSelfTest) != 0;
}

std::vector<SelfTestEntry> ParseAtaSelfTestLog(const uint8_t* sector) {
  const Ring ring{sector, kSelfTestSlots, sector[kSelfTestIndex], kSelfTestDescriptor, SelfTestAt};
  return SelfTests(ring, [](const uint8_t* d) { return SelfTestOf(d, Le32(d + 5), 0xFFFFFFFFull); });
}

std::vector<SelfTestEntry> ParseAtaExtSelfTestLog(const std::vector<uint8_t>& pages) {
  if (pages.size() < kAtaLogPageSize) return {};
  const Ring ring{pages.data(), pages.size() / kAtaLogPageSize * kExtSelfTestSlotsPerPage,
                  Le16(pages.data() + 2), kExtSelfTestDescriptor, ExtSelfTestAt};
  return SelfTests(ring, [](const uint8_t* d) { return SelfTestOf(d, Le48(d + 5), 0xFFFFFFFFFFFFull); });
}

ErrorLog ParseAtaSummaryErrorLog(const uint8_t* sector) {
  const Ring ring{sector, kSummarySlots, sector[1], kSummaryEntry, SummaryAt};
  return Errors(ring, Le16(sector + kSummaryCount), SummaryEntry);
}

ErrorLog ParseAtaExtErrorLog(const std::vector<uint8_t>& pages) {
  if (pages.size() < kAtaLogPageSize) return {};
  const Ring ring{pages.data(), pages.size() / kAtaLogPageSize * kExtErrorSlotsPerPage,
                  Le16(pages.data() + 2), kExtErrorEntry, ExtErrorAt};
  return Errors(ring, Le16(pages.data() + kExtErrorCount), ExtEntry);
}

uint16_t GplLogPages(const uint8_t* directory, uint8_t log) { return Le16(directory + 2 * log); }

}  // namespace kvx
