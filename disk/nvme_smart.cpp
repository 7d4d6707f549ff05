#include "disk/nvme_smart.h"

#include <endian.h>
#include <nvme/types.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/wording.h"

namespace kvx {
namespace {

NvmeCounter Counter(const uint8_t (&bytes)[16]) {
  NvmeCounter counter;
  std::memcpy(&counter.low, bytes, 8);
  std::memcpy(&counter.high, bytes + 8, 8);
  counter.low = le64toh(counter.low);
  counter.high = le64toh(counter.high);
  return counter;
}

bool IsZero(const NvmeCounter& c) { return c.low == 0 && c.high == 0; }

AttributeStatus FailedIf(bool failed) {
  return failed ? AttributeStatus::Failed : AttributeStatus::Ok;
}

}  // namespace

std::string CounterText(const NvmeCounter& counter) {
  // Long division of the four 32-bit limbs by 10, most significant first.
  std::array<uint32_t, 4> limbs = {static_cast<uint32_t>(counter.high >> 32),
                                   static_cast<uint32_t>(counter.high),
                                   static_cast<uint32_t>(counter.low >> 32),
                                   static_cast<uint32_t>(counter.low)};
  std::string digits;
  do {
    uint64_t remainder = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t part = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(part / 10);
      remainder = part % 10;
    }
    digits.push_back(static_cast<char>('0' + remainder));
  } while (std::any_of(limbs.begin(), limbs.end(), [](uint32_t l) { return l != 0; }));
  std::reverse(digits.begin(), digits.end());
  return digits;
}

NvmeSmartLog ParseNvmeSmartLog(const uint8_t* data) {
  nvme_smart_log raw;
  static_assert(sizeof raw == kNvmeSmartLogSize);
  std::memcpy(&raw, data, sizeof raw);
  NvmeSmartLog log;
  log.criticalWarning = raw.critical_warning;
  log.temperatureKelvin = static_cast<uint16_t>(raw.temperature[0] | (raw.temperature[1] << 8));
  log.availableSpare = raw.avail_spare;
  log.spareThreshold = raw.spare_thresh;
  log.percentageUsed = raw.percent_used;
  log.dataUnitsRead = Counter(raw.data_units_read);
  log.dataUnitsWritten = Counter(raw.data_units_written);
  log.hostReadCommands = Counter(raw.host_reads);
  log.hostWriteCommands = Counter(raw.host_writes);
  log.busyMinutes = Counter(raw.ctrl_busy_time);
  log.powerCycles = Counter(raw.power_cycles);
  log.powerOnHours = Counter(raw.power_on_hours);
  log.unsafeShutdowns = Counter(raw.unsafe_shutdowns);
  log.mediaErrors = Counter(raw.media_errors);
  log.errorLogEntries = Counter(raw.num_err_log_entries);
  return log;
}

std::vector<NvmeHealthRow> NvmeHealthRows(const NvmeSmartLog& log) {
  const uint8_t warn = log.criticalWarning;
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", warn);
  const int celsius = NvmeCelsius(log);
  const bool worn = log.percentageUsed >= 100;
  const bool mediaFailed = warn & kNvmeWarnReliability;
  const AttributeStatus media =
      mediaFailed ? AttributeStatus::Failed
                  : (IsZero(log.mediaErrors) ? AttributeStatus::Ok : AttributeStatus::OkWithWarning);
  struct Counted {
    uint8_t offset;
    const char* name;
    const NvmeCounter* counter;
  };
  const Counted counters[] = {
      {0x20, KVX_TRANSLATE_NOOP("kvx", "读取数据单元"), &log.dataUnitsRead},
      {0x30, KVX_TRANSLATE_NOOP("kvx", "写入数据单元"), &log.dataUnitsWritten},
      {0x40, KVX_TRANSLATE_NOOP("kvx", "主机读取命令计数"), &log.hostReadCommands},
      {0x50, KVX_TRANSLATE_NOOP("kvx", "主机写入命令计数"), &log.hostWriteCommands},
      {0x60, KVX_TRANSLATE_NOOP("kvx", "控制器忙碌时间"), &log.busyMinutes},
      {0x70, KVX_TRANSLATE_NOOP("kvx", "通电周期计数"), &log.powerCycles},
      {0x80, KVX_TRANSLATE_NOOP("kvx", "累计通电时间计数"), &log.powerOnHours},
      {0x90, KVX_TRANSLATE_NOOP("kvx", "不安全关机计数"), &log.unsafeShutdowns},
  };
  std::vector<NvmeHealthRow> rows = {
      {0x00, KVX_TRANSLATE_NOOP("kvx", "严重警告"), hex, "", FailedIf(warn != 0)},
      {0x01, KVX_TRANSLATE_NOOP("kvx", "综合温度"), celsius == -1 ? "" : std::to_string(celsius), "",
       FailedIf(warn & kNvmeWarnTemperature)},
      {0x03, KVX_TRANSLATE_NOOP("kvx", "可用备用空间"), std::to_string(log.availableSpare), std::to_string(log.spareThreshold),
       FailedIf(warn & kNvmeWarnSpare)},
      {0x05, KVX_TRANSLATE_NOOP("kvx", "已用寿命百分比"), std::to_string(log.percentageUsed), "",
       worn ? AttributeStatus::OkWithWarning : AttributeStatus::Ok},
  };
  for (const Counted& c : counters)
    rows.push_back({c.offset, c.name, CounterText(*c.counter), "", AttributeStatus::Ok});
  rows.push_back({0xA0, KVX_TRANSLATE_NOOP("kvx", "介质与数据完整性错误"), CounterText(log.mediaErrors), "", media});
  rows.push_back({0xB0, KVX_TRANSLATE_NOOP("kvx", "错误日志条目数"), CounterText(log.errorLogEntries), "", AttributeStatus::Ok});
  return rows;
}

AttributeStatus NvmeVerdict(const std::vector<NvmeHealthRow>& rows, const NvmeSmartLog& log) {
  if (log.criticalWarning != 0) return AttributeStatus::Failed;
  for (const NvmeHealthRow& r : rows)
    if (r.status != AttributeStatus::Ok) return AttributeStatus::OkWithWarning;
  return AttributeStatus::Ok;
}

const char* NvmeStatusText(AttributeStatus status) {
  switch (status) {
    case AttributeStatus::Failed:
      return KVX_TRANSLATE_NOOP("kvx", "失败");
    case AttributeStatus::OkWithWarning:
      return KVX_TRANSLATE_NOOP("kvx", "警告");
    case AttributeStatus::Ok:
      break;
  }
  return KVX_TRANSLATE_NOOP("kvx", "好");
}

int NvmeCelsius(const NvmeSmartLog& log) {
  return log.temperatureKelvin == 0 ? -1 : log.temperatureKelvin - 273;
}

bool ReadNvmeSmartLog(const DriveRecord& record, NvmeSmartLog& out) {
  if (!record.nvme || !record.handle) return false;
  std::array<uint8_t, kNvmeSmartLogSize> data{};
  if (!record.handle->NvmeAdmin(NvmeAdminRead::SmartHealthLog, data.data(), data.size()))
    return false;
  out = ParseNvmeSmartLog(data.data());
  return true;
}

}  // namespace kvx
