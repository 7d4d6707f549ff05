#include "disk/smart.h"

#include <cstdio>
#include <iterator>

#include "disk/nvme_smart.h"
#include "platform/wording.h"

namespace kvx {
namespace {

// The trailing blanks belong to the names: they widen the first column
// of the Health report.
struct NamedAttribute {
  uint8_t id;
  const char* text;
  int blanks;
};

// Searched in this order; the first match wins.
constexpr NamedAttribute kAttributeNames[] = {
    {0, KVX_TRANSLATE_NOOP("kvx", "此处无属性"), 9},
    {1, KVX_TRANSLATE_NOOP("kvx", "底层数据读取错误率"), 7},
    {2, KVX_TRANSLATE_NOOP("kvx", "数据吞吐性能"), 4},
    {3, KVX_TRANSLATE_NOOP("kvx", "马达旋转到标准转速所需时间"), 0},
    {4, KVX_TRANSLATE_NOOP("kvx", "马达启动/停止计数"), 9},
    {5, KVX_TRANSLATE_NOOP("kvx", "重映射扇区计数"), 2},
    {6, "Read Channel Margin", 7},
    {7, KVX_TRANSLATE_NOOP("kvx", "寻道错误率"), 11},
    {8, KVX_TRANSLATE_NOOP("kvx", "寻道时间性能"), 5},
    {9, KVX_TRANSLATE_NOOP("kvx", "累计通电时间计数"), 6},
    {10, KVX_TRANSLATE_NOOP("kvx", "马达重试计数"), 10},
    {11, KVX_TRANSLATE_NOOP("kvx", "校准重试计数"), 3},
    {12, KVX_TRANSLATE_NOOP("kvx", "通电周期计数"), 9},
    {13, KVX_TRANSLATE_NOOP("kvx", "软件读取错误率"), 6},
    {190, KVX_TRANSLATE_NOOP("kvx", "气流温度"), 7},
    {191, KVX_TRANSLATE_NOOP("kvx", "振动感测错误率"), 8},
    {192, KVX_TRANSLATE_NOOP("kvx", "断电磁头缩回计数"), 3},
    {193, KVX_TRANSLATE_NOOP("kvx", "磁头伸出周期计数"), 10},
    {194, KVX_TRANSLATE_NOOP("kvx", "温度"), 15},
    {195, KVX_TRANSLATE_NOOP("kvx", "硬件 ECC 校正"), 4},
    {196, KVX_TRANSLATE_NOOP("kvx", "重新映射的扇区事件计数"), 3},
    {197, KVX_TRANSLATE_NOOP("kvx", "当前待映射的扇区数"), 4},
    {198, KVX_TRANSLATE_NOOP("kvx", "脱机无法校正的扇区数"), 5},
    {199, KVX_TRANSLATE_NOOP("kvx", "Ultra DMA CRC 错误计数"), 1},
    {200, KVX_TRANSLATE_NOOP("kvx", "写入错误率"), 10},
    {201, KVX_TRANSLATE_NOOP("kvx", "已检测热骚动计数器"), 6},
    {202, KVX_TRANSLATE_NOOP("kvx", "已增加热骚动计数器"), 6},
    {203, KVX_TRANSLATE_NOOP("kvx", "磁头偏出取消"), 12},
    {204, KVX_TRANSLATE_NOOP("kvx", "软件 ECC 校正"), 7},
    {205, KVX_TRANSLATE_NOOP("kvx", "过热数据丢失率"), 4},
    {206, KVX_TRANSLATE_NOOP("kvx", "磁头悬浮高度"), 13},
    {207, KVX_TRANSLATE_NOOP("kvx", "S高电流使马达快速旋转"), 5},
    {208, KVX_TRANSLATE_NOOP("kvx", "马达旋转蜂音"), 14},
    {209, KVX_TRANSLATE_NOOP("kvx", "脱机寻道性能"), 2},
    {220, KVX_TRANSLATE_NOOP("kvx", "盘体偏移"), 16},
    {221, KVX_TRANSLATE_NOOP("kvx", "振动感测错误率"), 8},
    {222, KVX_TRANSLATE_NOOP("kvx", "磁头已伸出时间"), 12},
    {223, KVX_TRANSLATE_NOOP("kvx", "磁头伸出／缩回重试计数"), 3},
    {224, KVX_TRANSLATE_NOOP("kvx", "磁头伸出摩擦力"), 12},
    {225, KVX_TRANSLATE_NOOP("kvx", "磁头伸出／缩回周期计数"), 3},
    {226, KVX_TRANSLATE_NOOP("kvx", "磁头伸出时间"), 14},
    {227, KVX_TRANSLATE_NOOP("kvx", "转矩扩大计数"), 0},
    {228, KVX_TRANSLATE_NOOP("kvx", "断电磁头缩回周期"), 3},
    {230, KVX_TRANSLATE_NOOP("kvx", "巨磁阻磁头振幅"), 8},
    {231, KVX_TRANSLATE_NOOP("kvx", "温度"), 15},
    {240, KVX_TRANSLATE_NOOP("kvx", "磁头悬浮时间"), 9},
    {250, KVX_TRANSLATE_NOOP("kvx", "读取错误重试率"), 5},
};
static_assert(std::size(kAttributeNames) == 47);

// SMART sectors: a 2-byte revision, then 30 entries of 12 bytes.
constexpr size_t kEntryOffset = 2;
constexpr size_t kEntrySize = 12;
constexpr size_t kCurrentByte = 3;
constexpr size_t kWorstByte = 4;
constexpr size_t kRawByte = 5;
constexpr size_t kThresholdByte = 1;

const uint8_t* Entry(const SendCmdOutImage& image, int slot) {
  return image.data() + kSendCmdDataOffset + kEntryOffset + kEntrySize * slot;
}

}  // namespace

std::string AttributeName(uint8_t id) {
  for (const NamedAttribute& a : kAttributeNames)
    if (a.id == id) return std::string(a.text) + std::string(a.blanks, ' ');
  return KVX_TRANSLATE_NOOP("kvx", "(未知的属性)");
}

std::string AttributeRowLabel(uint8_t id) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", id);
  return "(" + std::string(hex) + ") " + AttributeName(id);
}

std::vector<SmartAttribute> ParseSmartAttributes(const SendCmdOutImage& values,
                                                 const SendCmdOutImage& thresholds) {
  std::vector<SmartAttribute> rows;
  for (int slot = 0; slot < kSmartEntryCount; ++slot) {
    const uint8_t* e = Entry(values, slot);
    if (e[0] == 0) continue;
    const uint8_t* raw = e + kRawByte;
    const uint32_t raw32 = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (uint32_t(raw[3]) << 24);
    const uint64_t raw48 = raw32 | (uint64_t{raw[4]} << 32) | (uint64_t{raw[5]} << 40);
    rows.push_back({e[0], e[kCurrentByte], e[kWorstByte], Entry(thresholds, slot)[kThresholdByte],
                    static_cast<int32_t>(raw32), raw48});
  }
  return rows;
}

AttributeStatus EvaluateAttribute(uint8_t id, uint8_t worst, uint8_t threshold, int32_t raw) {
  if (id == kAttrAirflowTemperature) return AttributeStatus::Ok;
  if (worst < threshold) return AttributeStatus::Failed;
  if (worst * 90 / 100 < threshold || (id == kAttrReallocatedSectors && raw != 0))
    return AttributeStatus::OkWithWarning;
  return AttributeStatus::Ok;
}

AttributeStatus OverallHealth(const std::vector<SmartAttribute>& rows) {
  for (const SmartAttribute& r : rows)
    if (EvaluateAttribute(r.id, r.worst, r.threshold, r.raw) == AttributeStatus::Failed)
      return AttributeStatus::Failed;
  return AttributeStatus::Ok;
}

const char* StatusText(AttributeStatus status) {
  return status == AttributeStatus::Failed ? KVX_TRANSLATE_NOOP("kvx", "失败") : KVX_TRANSLATE_NOOP("kvx", "好");
}

std::string PowerOnText(const std::vector<SmartAttribute>& rows) {
  std::string text = KVX_TRANSLATE_NOOP("kvx", "未知");
  for (const SmartAttribute& r : rows)
    if (r.id == kAttrPowerOnHours) text = std::to_string(r.raw);
  return text;
}

int TemperatureFromAttributes(const std::vector<SmartAttribute>& rows) {
  int celsius = -1;
  for (const SmartAttribute& r : rows)
    if (r.id == kAttrTemperature) celsius = static_cast<uint32_t>(r.raw) & 0xFF;
  return celsius;
}

int ReadTemperature(const DriveRecord& record) {
  if (record.nvme) {
    NvmeSmartLog log;
    return ReadNvmeSmartLog(record, log) ? NvmeCelsius(log) : -1;
  }
  SendCmdOutImage values{}, thresholds{};
  if (!ReadSmartData(record, values, thresholds)) return -1;
  return TemperatureFromAttributes(ParseSmartAttributes(values, thresholds));
}

int CelsiusToFahrenheit(int c) { return c * 18 / 10 + 32; }

int FahrenheitToCelsius(int f) { return (f * 10 - 320) / 18; }

TemperatureLabel FormatTemperatureLabel(int celsius, int32_t temperatureUnits,
                                        int32_t temperatureShowBoth) {
  const bool inCelsius = temperatureUnits == 1;
  if (celsius == -1) return {inCelsius ? "-- ℃" : "-- ℉", std::nullopt};
  const int fahrenheit = CelsiusToFahrenheit(celsius);
  const int trayValue = inCelsius ? celsius : fahrenheit;
  if (temperatureShowBoth)
    return {std::to_string(celsius) + "℃/" + std::to_string(fahrenheit) + "℉", trayValue};
  return {std::to_string(trayValue) + (inCelsius ? "℃" : "℉"), trayValue};
}

}  // namespace kvx
