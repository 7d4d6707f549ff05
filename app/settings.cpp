#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "disk/smart.h"
#include "jobs/benchmark_refusal.h"
#include "platform/file_replace.h"
#include "ui/colorref.h"

namespace kvx {
namespace {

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
bool IsBlockSize(int64_t v) { return UsableBlockSize(v); }
bool IsFileSizeIndex(int64_t v) { return v >= 0 && v <= kMaxFileSize; }
bool IsWriteDelay(int64_t v) { return v >= 0 && v <= kMaxWriteDelay; }
bool IsStoredTemperature(int64_t v) { return v != kMissingCriticalTemperature; }
bool IsLanguage(int64_t v) { return v >= 0 && v <= 2; }

// Loaded and saved in this order; a value the workers cannot use takes its default.
constexpr SettingRow kSettingRows[] = {
    {"Start Minimized", &AppSettings::startMinimized, Constant<0>, AnyValue},
    {"TR Time", &AppSettings::testTime, Constant<1000>, IsPositive},
    {"Block Size", &AppSettings::blockSize, Constant<kDefaultBlockSectors>, IsBlockSize},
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
    {"Erase Verify", &AppSettings::eraseVerify, Constant<0>, AnyValue},
    {"Language", &AppSettings::language, Constant<0>, IsLanguage},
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

// The number as the file holds it, in decimal.
template <typename T>
std::string ToStored(T value) {
  if constexpr (std::is_same_v<T, double>)
    return std::to_string(qRound(value * 1000));
  else
    return std::to_string(value);
}

// The file as QSettings writes it: one [General] section, the keys in
// byte order, a blank in a key as %20 (the names hold only letters and
// blanks), one value a line.
std::string IniText(const AppSettings& s) {
  std::vector<std::string> lines;
  for (const SettingRow& row : kSettingRows) {
    std::string line;
    for (const char* c = row.name; *c; ++c) line += *c == ' ' ? "%20" : std::string(1, *c);
    std::visit([&](auto member) { line += "=" + ToStored(s.*member) + "\n"; }, row.field);
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
  });
  std::string text = "[General]\n";
  for (const std::string& line : lines) text += line;
  return text;
}

// Closes a descriptor when it goes.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

void SayNotSaved(const QString& path, const char* why) {
  std::fprintf(stderr, "Korvex Pro: settings not saved: %s %s\n",
               QFile::encodeName(path).constData(), why);
}

// Why the opened folder must not be written to: another user could put a
// link or a file of theirs under our name there. nullptr when it may.
const char* FolderProblem(int folder) {
  struct stat st {};
  if (fstat(folder, &st) != 0) return "cannot be examined";
  if (st.st_uid != geteuid()) return "belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
    return "is writable by other users";
  return nullptr;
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
  const QString path = SettingsFilePath();
  const QFileInfo info(path);
  QDir().mkpath(QFileInfo(info.path()).path());
  // Made by us never writable by others, whatever the umask: such a folder is refused below.
  mkdir(QFile::encodeName(info.path()).constData(), 0755);
  const FileDescriptor folder{
      open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd < 0) return;
  if (const char* problem = FolderProblem(folder.fd)) {
    SayNotSaved(info.path(), problem);
    return;
  }
  const std::string name = QFile::encodeName(info.fileName()).toStdString();
  struct stat old {};
  const bool exists = fstatat(folder.fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // The link's target may be any file of the user's choosing.
  if (exists && S_ISLNK(old.st_mode)) {
    SayNotSaved(path, "is a symbolic link");
    return;
  }
  // The replacement keeps the permissions of the file it replaces.
  ReplaceFileIn(folder.fd, name, IniText(s),
                exists ? std::optional<mode_t>(old.st_mode & 0777) : std::nullopt);
}

}  // namespace kvx
