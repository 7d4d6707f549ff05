// SMART attributes, their status, the drive's verdict and temperature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/ata_channel.h"
#include "disk/drive_record.h"

namespace kvx {

constexpr int kSmartEntryCount = 30;
constexpr uint8_t kAttrReallocatedSectors = 5;
constexpr uint8_t kAttrPowerOnHours = 9;
constexpr uint8_t kAttrAirflowTemperature = 190;
constexpr uint8_t kAttrTemperature = 194;

// One used entry of SMART READ DATA with the threshold at the same position.
struct SmartAttribute {
  uint8_t id = 0;
  uint8_t current = 0;
  uint8_t worst = 0;
  uint8_t threshold = 0;
  int32_t raw = 0;  // raw bytes 0-3, little-endian, as a signed number
  uint64_t raw48 = 0;  // raw bytes 0-5, little-endian: the whole raw value
};

enum class AttributeStatus { Ok, OkWithWarning, Failed };

// The name of an attribute with its trailing blanks, or "(未知的属性)".
std::string AttributeName(uint8_t id);
// A row's first column: "(%02X) %s" with the id and its name.
std::string AttributeRowLabel(uint8_t id);

// The entries with a non-zero id, in slot order, from the two SMART
// images; the threshold comes from the same slot, whatever its id.
std::vector<SmartAttribute> ParseSmartAttributes(const SendCmdOutImage& values,
                                                 const SendCmdOutImage& thresholds);

// Only the worst value is compared; 190 (airflow temperature) is always ok.
AttributeStatus EvaluateAttribute(uint8_t id, uint8_t worst, uint8_t threshold, int32_t raw);
// Failed when any row fails, else Ok.
AttributeStatus OverallHealth(const std::vector<SmartAttribute>& rows);
// "失败" for a failed status, "好" otherwise.
const char* StatusText(AttributeStatus status);

// "%d" of the raw value of the last attribute 9, or "未知" without one.
std::string PowerOnText(const std::vector<SmartAttribute>& rows);

// Raw byte 0 of the last attribute 194, or -1 without one.
int TemperatureFromAttributes(const std::vector<SmartAttribute>& rows);
// The drive's temperature in degrees Celsius from a fresh SMART read (an
// NVMe disk's composite temperature from its SMART / Health log), or -1
// when the read fails or the drive reports no attribute 194.
int ReadTemperature(const DriveRecord& record);

// Integer conversions truncating toward zero.
int CelsiusToFahrenheit(int c);
int FahrenheitToCelsius(int f);

// The main window's temperature text and the value for the tray icon (in
// the user's unit; none when the temperature is unknown).
struct TemperatureLabel {
  std::string text;
  std::optional<int> trayValue;
};
// celsius is ReadTemperature's result; units 1 means Celsius.
TemperatureLabel FormatTemperatureLabel(int celsius, int32_t temperatureUnits,
                                        int32_t temperatureShowBoth);

}  // namespace kvx
