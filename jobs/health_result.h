// What the Health tab reads of a drive: its SMART attributes (ATA) or its
// SMART / Health log (NVMe), the verdict, power-on hours and temperature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/drive_logs.h"
#include "disk/drive_record.h"
#include "disk/nvme_smart.h"
#include "disk/smart.h"

namespace kvx {

// Where the health data came from; kNone: the drive has no SMART, or its read failed.
enum class HealthSource { kNone, kAta, kNvme };

// The page's verdict; kUnknown without SMART data. ATA drives are ok or
// failing (a warned attribute leaves the drive good), NVMe drives also warn.
enum class HealthVerdict { kUnknown, kOk, kWarning, kFailing };

// One SMART attribute with the status the page gives its row.
struct HealthAttribute {
  uint8_t id = 0;
  uint8_t value = 0;  // the current normalised value
  uint8_t worst = 0;
  uint8_t threshold = 0;
  int32_t raw = 0;  // raw bytes 0-3, little-endian, signed, as the page shows it
  AttributeStatus status = AttributeStatus::Ok;
  uint64_t raw48 = 0;  // raw bytes 0-5: the whole raw value, for scripts
};

struct HealthResult {
  std::string model;
  HealthSource source = HealthSource::kNone;
  std::vector<HealthAttribute> attributes;  // ATA, in slot order
  NvmeSmartLog nvme;                        // NVMe
  HealthVerdict verdict = HealthVerdict::kUnknown;
  // ATA: the raw value of the last attribute 9; NVMe: the log's count
  // (none beyond 2^63). None when the drive gives none.
  std::optional<int64_t> powerOnHours;
  std::optional<int> temperatureCelsius;
  // The drive's self-tests and its self-test and error logs.
  DriveLogs logs;
};

// The result of parsed ATA attributes, and of an NVMe drive's log.
HealthResult HealthFromAttributes(const std::vector<SmartAttribute>& attributes);
HealthResult HealthFromNvmeLog(const NvmeSmartLog& log);

// The result with the drive's logs: a failed last self-test fails the verdict.
void ApplyDriveLogs(HealthResult& result, DriveLogs logs);
// The newest entry of the self-test log failed.
bool LastSelfTestFailed(const HealthResult& result);

// Reads the drive's SMART data (NVMe: its log) and its logs now; source
// kNone when the drive announces no SMART or the read fails.
HealthResult ReadHealth(const DriveRecord& drive);

// Whether the drive announces health data (SMART, or an NVMe log) at all.
bool AnnouncesHealth(const DriveRecord& drive);

// The verdict fails or warns.
inline bool DriveInTrouble(const HealthResult& result) {
  return result.verdict == HealthVerdict::kFailing || result.verdict == HealthVerdict::kWarning;
}

// The verdict as the JSON and the metrics name it: "ok", "warning",
// "failing", "unknown".
const char* VerdictName(HealthVerdict verdict);

// The NVMe critical warning bits: the name the JSON and the metrics give
// each, and what it means.
struct NvmeWarningBit {
  uint8_t mask;
  const char* name;
  const char* meaning;
};
inline constexpr NvmeWarningBit kNvmeWarningBits[] = {
    {kNvmeWarnSpare, "available_spare", "available spare below its threshold"},
    {kNvmeWarnTemperature, "temperature", "temperature beyond a threshold"},
    {kNvmeWarnReliability, "reliability", "reliability degraded by media errors"},
    {kNvmeWarnReadOnly, "read_only", "media placed in read-only mode"},
    {kNvmeWarnVolatileBackup, "volatile_backup_failed", "volatile memory backup failed"},
    {kNvmeWarnPersistentMemory, "persistent_memory_unreliable", "persistent memory region unreliable"},
};

}  // namespace kvx
