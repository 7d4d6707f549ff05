// The ATA drive's own logs as plain records: the self-test fields of SMART
// READ DATA, the SMART self-test log (06h) and the extended one (07h), the
// summary error log (01h) and the extended comprehensive one (03h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk/drive_logs.h"

namespace kvx {

inline constexpr size_t kAtaLogPageSize = 512;

// Log addresses.
inline constexpr uint8_t kLogDirectory = 0x00;
inline constexpr uint8_t kLogSummaryError = 0x01;
inline constexpr uint8_t kLogExtComprehensiveError = 0x03;
inline constexpr uint8_t kLogSelfTest = 0x06;
inline constexpr uint8_t kLogExtSelfTest = 0x07;

// From the 512 bytes of SMART READ DATA: the tests offered (byte 367) with
// their polling times (372-376), the test under way or the last one's end
// (363), and whether the drive keeps an error log (370).
SelfTestSupport AtaSelfTestSupport(const uint8_t* smartData);
SelfTestState AtaSelfTestState(const uint8_t* smartData);
bool AtaKeepsErrorLog(const uint8_t* smartData);
// Whether the drive keeps a self-test log: it runs self-tests at all.
bool AtaKeepsSelfTestLog(const uint8_t* smartData);

// The entries of one sector of log 06h, newest first from its index.
std::vector<SelfTestEntry> ParseAtaSelfTestLog(const uint8_t* sector);
// The entries of log 07h, its pages back to back, newest first.
std::vector<SelfTestEntry> ParseAtaExtSelfTestLog(const std::vector<uint8_t>& pages);
// Log 01h: the device's error count and its last (at most five) entries.
ErrorLog ParseAtaSummaryErrorLog(const uint8_t* sector);
// Log 03h, its pages back to back: the count and the entries it holds.
ErrorLog ParseAtaExtErrorLog(const std::vector<uint8_t>& pages);

// The pages of log `log` that the general purpose log directory (page 0 of
// log 00h read with READ LOG EXT) names.
uint16_t GplLogPages(const uint8_t* directory, uint8_t log);

}  // namespace kvx
