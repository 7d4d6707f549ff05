#include "app/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>
#include <variant>

#include "disk/smart.h"
#include "ui/colorref.h"

namespace kvx {
namespace {

constexpr int64_t kMaxBlockSize = 16384;
constexpr int64_t kMaxFileSize = 14;
constexpr int64_t kMaxWriteDelay = 1000;
constexpr int64_t kMissingCriticalTemperature = -1;  // in the file: no temperature chosen
constexpr int32_t kCriticalCelsius = 55;

// The field a value fills: an integer, a COLORREF (the file holds it
// unsigned), or seconds that the file holds in whole milliseconds.
using SettingField =
    std::variant<int32_t AppSettings::*, ColorRef AppSettings::*, double AppSettings::*>;

// One value of the file. Defaults and rules work on the number as the
// file holds it; the rows load in order, so a default may depend on a row
// above it.
struct SettingRow {
  const char* name;  // the value name in the file
  SettingField field;
  int64_t (*fallback)(const AppSettings& loaded);
  bool (*usable)(int64_t stored);
};

template <int64_t kValue>
int64_t Constant(const AppSettings&) {
  return kValue;
}

// 55 ℃ in the unit the user has chosen.
int64_t CriticalTemperatureDefault(const AppSettings& loaded) {
  return loaded.temperatureUnits == 1 ? kCriticalCelsius : CelsiusToFahrenheit(kCriticalCelsius);
}

bool AnyValue(int64_t) { return true; }
bool IsPositive(int64_t v) { return v > 0; }
bool IsBlockSize(int64_t v) { return v >= 1 && v <= kMaxBlockSize && (v & (v - 1)) == 0; }
bool IsFileSizeIndex(int64_t v) { return v >= 0 && v <= kMaxFileSize; }
bool IsWriteDelay(int64_t v) { return v >= 0 && v <= kMaxWriteDelay; }
bool IsStoredTemperature(int64_t v) { return v != kMissingCriticalTemperature; }

// Loaded and saved in this order; a value the workers cannot use takes its default.
constexpr SettingRow kSettingRows[] = {
    {"Start Minimized", &AppSettings::startMinimized, Constant<0>, AnyValue},
    {"TR Time", &AppSettings::testTime, Constant<1000>, IsPositive},
    {"Block Size", &AppSettings::blockSize, Constant<128>, IsBlockSize},
    {"File Size", &AppSettings::fileSize, Constant<11>, IsFileSizeIndex},
    {"Write Delay", &AppSettings::writeDelay, Constant<0>, IsWriteDelay},
    {"Temperature Units", &AppSettings::temperatureUnits, Constant<1>, AnyValue},
    {"Temperature Show Both Units", &AppSettings::temperatureShowBoth, Constant<0>, AnyValue},
    {"Temperature Tray Icon", &AppSettings::temperatureTrayIcon, Constant<1>, AnyValue},
    {"Temperature Color", &AppSettings::temperatureColor, Constant<Rgb(255, 255, 255)>, AnyValue},
    {"Critical Temperature Color", &AppSettings::criticalTemperatureColor,
     Constant<Rgb(255, 0, 0)>, AnyValue},
    {"Critical Temperature", &AppSettings::criticalTemperature, CriticalTemperatureDefault,
     IsStoredTemperature},
    {"Read Color", &AppSettings::readColor, Constant<Rgb(0, 192, 255)>, AnyValue},
    {"Write Color", &AppSettings::writeColor, Constant<Rgb(255, 128, 0)>, AnyValue},
    {"All Disks", &AppSettings::allDisks, Constant<0>, AnyValue},
};

// The stored number of a T field; nothing when the text is no such number.
template <typename T>
std::optional<int64_t> Parse(const QString& text) {
  bool ok = false;
  const int64_t v =
      std::is_same_v<T, ColorRef> ? int64_t{text.toUInt(&ok)} : int64_t{text.toInt(&ok)};
  return ok ? std::optional<int64_t>(v) : std::nullopt;
}

template <typename T>
T FromStored(int64_t stored) {
  if constexpr (std::is_same_v<T, double>)
    return static_cast<double>(stored) * 0.001;
  else
    return static_cast<T>(stored);
}

template <typename T>
QVariant ToStored(T value) {
  if constexpr (std::is_same_v<T, double>)
    return static_cast<int32_t>(value * 1000);
  else
    return value;
}

}  // namespace

QString SettingsFilePath() {
  const QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).completeBaseName();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Taliven Software/") + exe + QStringLiteral(".ini");
}

void LoadSettings(AppSettings& s) {
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  // A file that cannot be read or parsed counts as missing.
  const bool readable = file.status() == QSettings::NoError;
  for (const SettingRow& row : kSettingRows) {
    const QString text =
        readable ? file.value(QString::fromLatin1(row.name)).toString() : QString();
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(s.*member)>;
          const std::optional<int64_t> stored = Parse<T>(text);
          s.*member = FromStored<T>(stored && row.usable(*stored) ? *stored : row.fallback(s));
        },
        row.field);
  }
}

void SaveSettings(const AppSettings& s) {
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  for (const SettingRow& row : kSettingRows)
    std::visit(
        [&](auto member) { file.setValue(QString::fromLatin1(row.name), ToStored(s.*member)); },
        row.field);
  file.sync();
}

}  // namespace kvx
