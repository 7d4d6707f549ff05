// The NVMe SMART / Health Information log (log page 02h): its fields, the
// Health rows and verdict made from them, and the temperature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "disk/smart.h"

namespace kvx {

inline constexpr size_t kNvmeSmartLogSize = 512;

// A 128-bit counter of the log, as the two halves of its little-endian bytes.
struct NvmeCounter {
  uint64_t low = 0;
  uint64_t high = 0;
};
// The counter's whole value in decimal.
std::string CounterText(const NvmeCounter& counter);

// Critical Warning bits.
enum NvmeCriticalWarning : uint8_t {
  kNvmeWarnSpare = 1 << 0,
  kNvmeWarnTemperature = 1 << 1,
  kNvmeWarnReliability = 1 << 2,
  kNvmeWarnReadOnly = 1 << 3,
  kNvmeWarnVolatileBackup = 1 << 4,
  kNvmeWarnPersistentMemory = 1 << 5,
};

struct NvmeSmartLog {
  uint8_t criticalWarning = 0;
  uint16_t temperatureKelvin = 0;  // composite temperature; 0 when not reported
  uint8_t availableSpare = 0;      // percent
  uint8_t spareThreshold = 0;      // percent
  uint8_t percentageUsed = 0;
  NvmeCounter dataUnitsRead, dataUnitsWritten, hostReadCommands, hostWriteCommands,
      busyMinutes, powerCycles, powerOnHours, unsafeShutdowns, mediaErrors, errorLogEntries;
};

// The fields of a 512-byte log page.
NvmeSmartLog ParseNvmeSmartLog(const uint8_t* data);

// One Health row: the field's offset in the log (its ID), its name, its
// value, the log's threshold for it (empty where there is none) and status.
struct NvmeHealthRow {
  uint8_t offset = 0;
  const char* name = "";
  std::string value;
  std::string threshold;
  AttributeStatus status = AttributeStatus::Ok;
};

// The rows in log order: failed where a critical-warning bit names the row,
// warned for percentage used of 100 or more and for media errors.
std::vector<NvmeHealthRow> NvmeHealthRows(const NvmeSmartLog& log);
// Failed with any critical-warning bit, else warned with a warned row, else Ok.
AttributeStatus NvmeVerdict(const std::vector<NvmeHealthRow>& rows, const NvmeSmartLog& log);
// "失败", "警告" or "好".
const char* NvmeStatusText(AttributeStatus status);

// The composite temperature in degrees Celsius (Kelvin - 273), or -1 when
// the log reports none.
int NvmeCelsius(const NvmeSmartLog& log);

// Reads the log of an NVMe disk; false when the admin command fails.
bool ReadNvmeSmartLog(const DriveRecord& record, NvmeSmartLog& out);

}  // namespace kvx
