#include "app/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include "ui/colorref.h"
#include "disk/smart.h"

namespace kvx {
namespace {

constexpr int32_t kDefaultTestTimeMs = 1000;
constexpr int32_t kDefaultBlockSize = 128;
constexpr int32_t kMaxBlockSize = 16384;
constexpr int32_t kDefaultFileSize = 11;
constexpr int32_t kMaxFileSize = 14;
constexpr int32_t kMaxWriteDelay = 1000;
constexpr int32_t kMissingCriticalTemperature = -1;
constexpr int32_t kCriticalCelsius = 55;

// The stored values of one settings file; nothing when it cannot be parsed.
class Store {
 public:
  explicit Store(QSettings* settings) : settings_(settings) {}

  int32_t Int(const char* name, int32_t fallback) const {
    bool ok = false;
    const int32_t v = Raw(name).toInt(&ok);
    return ok ? v : fallback;
  }
  ColorRef Color(const char* name, ColorRef fallback) const {
    bool ok = false;
    const ColorRef v = Raw(name).toUInt(&ok);
    return ok ? v : fallback;
  }

 private:
  QString Raw(const char* name) const {
    return settings_ ? settings_->value(QString::fromLatin1(name)).toString() : QString();
  }
  QSettings* settings_;
};

bool IsBlockSize(int32_t v) { return v >= 1 && v <= kMaxBlockSize && (v & (v - 1)) == 0; }

// A value the workers cannot use takes its default.
int32_t Usable(int32_t v, bool usable, int32_t fallback) { return usable ? v : fallback; }

}  // namespace

QString SettingsFilePath() {
  const QString exe = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).completeBaseName();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Taliven Software/") + exe + QStringLiteral(".ini");
}

void LoadSettings(AppSettings& s) {
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  // A file that cannot be read or parsed counts as missing.
  const Store store(file.status() == QSettings::NoError ? &file : nullptr);

  s.startMinimized = store.Int("Start Minimized", 0);
  const int32_t testTimeMs = store.Int("TR Time", kDefaultTestTimeMs);
  s.testTime = Usable(testTimeMs, testTimeMs > 0, kDefaultTestTimeMs) * 0.001;
  const int32_t blockSize = store.Int("Block Size", kDefaultBlockSize);
  s.blockSize = Usable(blockSize, IsBlockSize(blockSize), kDefaultBlockSize);
  const int32_t fileSize = store.Int("File Size", kDefaultFileSize);
  s.fileSize = Usable(fileSize, fileSize >= 0 && fileSize <= kMaxFileSize, kDefaultFileSize);
  const int32_t writeDelay = store.Int("Write Delay", 0);
  s.writeDelay = Usable(writeDelay, writeDelay >= 0 && writeDelay <= kMaxWriteDelay, 0);
  s.temperatureUnits = store.Int("Temperature Units", 1);
  s.temperatureShowBoth = store.Int("Temperature Show Both Units", 0);
  s.temperatureTrayIcon = store.Int("Temperature Tray Icon", 1);
  s.temperatureColor = store.Color("Temperature Color", Rgb(255, 255, 255));
  s.criticalTemperatureColor = store.Color("Critical Temperature Color", Rgb(255, 0, 0));
  s.criticalTemperature = store.Int("Critical Temperature", kMissingCriticalTemperature);
  if (s.criticalTemperature == kMissingCriticalTemperature)
    s.criticalTemperature = s.temperatureUnits == 1 ? kCriticalCelsius
                                                       : CelsiusToFahrenheit(kCriticalCelsius);
  s.readColor = store.Color("Read Color", Rgb(0, 192, 255));
  s.writeColor = store.Color("Write Color", Rgb(255, 128, 0));
  s.allDisks = store.Int("All Disks", 0);
}

void SaveSettings(const AppSettings& s) {
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  file.setValue(QStringLiteral("Start Minimized"), s.startMinimized);
  file.setValue(QStringLiteral("TR Time"), static_cast<int32_t>(s.testTime * 1000));
  file.setValue(QStringLiteral("Block Size"), s.blockSize);
  file.setValue(QStringLiteral("File Size"), s.fileSize);
  file.setValue(QStringLiteral("Write Delay"), s.writeDelay);
  file.setValue(QStringLiteral("Temperature Units"), s.temperatureUnits);
  file.setValue(QStringLiteral("Temperature Show Both Units"), s.temperatureShowBoth);
  file.setValue(QStringLiteral("Temperature Tray Icon"), s.temperatureTrayIcon);
  file.setValue(QStringLiteral("Temperature Color"), s.temperatureColor);
  file.setValue(QStringLiteral("Critical Temperature Color"), s.criticalTemperatureColor);
  file.setValue(QStringLiteral("Critical Temperature"), s.criticalTemperature);
  file.setValue(QStringLiteral("Read Color"), s.readColor);
  file.setValue(QStringLiteral("Write Color"), s.writeColor);
  file.setValue(QStringLiteral("All Disks"), s.allDisks);
  file.sync();
}

}  // namespace kvx
