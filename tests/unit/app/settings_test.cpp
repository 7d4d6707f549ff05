#include "app/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace kvx {
namespace {

// Every test gets its own XDG config home.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    saved_ = qgetenv("XDG_CONFIG_HOME");
    hadHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
  }
  void TearDown() override {
    if (hadHome_)
      qputenv("XDG_CONFIG_HOME", saved_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

  // Stores values as another run of the program would have.
  void Store(std::initializer_list<std::pair<const char*, QString>> values) {
    QSettings file(SettingsFilePath(), QSettings::IniFormat);
    for (const auto& [name, value] : values) file.setValue(QString::fromLatin1(name), value);
    file.sync();
    ASSERT_EQ(QSettings::NoError, file.status());
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }
  QString Folder() const { return QFileInfo(SettingsFilePath()).path(); }
  static AppSettings Loaded() {
    AppSettings s{};
    LoadSettings(s);
    return s;
  }
  static void ExpectDefaults(const AppSettings& s) {
    EXPECT_EQ(0, s.startMinimized);
    EXPECT_EQ(1, s.temperatureUnits);
    EXPECT_EQ(0, s.temperatureShowBoth);
    EXPECT_EQ(1, s.temperatureTrayIcon);
    EXPECT_EQ(0x00FFFFFFu, s.temperatureColor);
    EXPECT_EQ(0x000000FFu, s.criticalTemperatureColor);
    EXPECT_EQ(55, s.criticalTemperature);
    EXPECT_EQ(0x00FFC000u, s.readColor);  // RGB(0, 192, 255)
    EXPECT_EQ(0x000080FFu, s.writeColor);  // RGB(255, 128, 0)
    EXPECT_EQ(0, s.allDisks);
    EXPECT_EQ(11, s.fileSize);
    EXPECT_EQ(0, s.writeDelay);
    EXPECT_DOUBLE_EQ(1.0, s.testTime);
    EXPECT_EQ(128, s.blockSize);
    EXPECT_FALSE(s.powerSchemeSwitched);
  }

  QTemporaryDir home_;
  QByteArray saved_;
  bool hadHome_ = false;
};

TEST_F(SettingsTest, FileLivesUnderTheCompanyInTheXdgConfigHome) {
  EXPECT_EQ(home_.path() + "/Taliven Software/kvx_unit_app.ini", SettingsFilePath());
}

TEST_F(SettingsTest, FirstStartGivesEveryDefault) {
  ExpectDefaults(Loaded());
  EXPECT_FALSE(QFileInfo::exists(SettingsFilePath()));  // loading writes nothing
}

TEST_F(SettingsTest, MissingCriticalTemperatureFollowsTheStoredUnit) {
  struct Case {
    const char* units;     // nullptr: not stored
    const char* critical;  // nullptr: not stored
    int32_t expected;
  } cases[] = {
      {nullptr, nullptr, 55}, {"0", nullptr, 131}, {"2", nullptr, 131}, {"1", "-1", 55},
      {"0", "-1", 131},       {"0", "60", 60},     {"1", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.units ? c.units : "-") << " / "
                                    << (c.critical ? c.critical : "-"));
    QFile::remove(SettingsFilePath());
    if (c.units) Store({{"Temperature Units", c.units}});
    if (c.critical) Store({{"Critical Temperature", c.critical}});
    EXPECT_EQ(c.expected, Loaded().criticalTemperature);
  }
}

TEST_F(SettingsTest, TrTimeIsStoredInMilliseconds) {
  struct Case {
    const char* stored;
    double seconds;
    int saved;
  } cases[] = {{"125", 0.125, 125}, {"1", 0.001, 1}, {"2000", 2.0, 2000}, {"250", 0.25, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store({{"TR Time", c.stored}});
    AppSettings s = Loaded();
    EXPECT_DOUBLE_EQ(c.seconds, s.testTime);
    s.testTime = c.seconds;
    SaveSettings(s);
    EXPECT_EQ(c.saved, QSettings(SettingsFilePath(), QSettings::IniFormat).value("TR Time").toInt());
  }
}

// Every field away from its default.
AppSettings ChangedSettings() {
  AppSettings s{};
  s.startMinimized = 1;
  s.temperatureUnits = 2;
  s.temperatureShowBoth = 1;
  s.temperatureTrayIcon = 0;
  s.temperatureColor = 0x00123456;
  s.criticalTemperatureColor = 0x00FF00FF;
  s.criticalTemperature = -40;
  s.readColor = 0x00010203;
  s.writeColor = 0x00FFFFFF;
  s.allDisks = 1;
  s.eraseVerify = 1;
  s.fileSize = 0;
  s.writeDelay = 1000;
  s.testTime = 0.5;
  s.blockSize = 16384;
  s.language = 2;
  s.powerSchemeSwitched = true;
  return s;
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
  const AppSettings s = ChangedSettings();
  SaveSettings(s);

  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  EXPECT_EQ(16, file.allKeys().size()) << file.allKeys().join(", ").toStdString();
  EXPECT_EQ(500, file.value("TR Time").toInt());
  EXPECT_EQ(0x00123456u, file.value("Temperature Color").toUInt());

  const AppSettings back = Loaded();
  EXPECT_EQ(s.startMinimized, back.startMinimized);
  EXPECT_EQ(s.temperatureUnits, back.temperatureUnits);
  EXPECT_EQ(s.temperatureShowBoth, back.temperatureShowBoth);
  EXPECT_EQ(s.temperatureTrayIcon, back.temperatureTrayIcon);
  EXPECT_EQ(s.temperatureColor, back.temperatureColor);
  EXPECT_EQ(s.criticalTemperatureColor, back.criticalTemperatureColor);
  EXPECT_EQ(s.criticalTemperature, back.criticalTemperature);
  EXPECT_EQ(s.readColor, back.readColor);
  EXPECT_EQ(s.writeColor, back.writeColor);
  EXPECT_EQ(s.allDisks, back.allDisks);
  EXPECT_EQ(s.eraseVerify, back.eraseVerify);
  EXPECT_EQ(s.fileSize, back.fileSize);
  EXPECT_EQ(s.writeDelay, back.writeDelay);
  EXPECT_DOUBLE_EQ(s.testTime, back.testTime);
  EXPECT_EQ(s.blockSize, back.blockSize);
  EXPECT_EQ(s.language, back.language);
  EXPECT_FALSE(back.powerSchemeSwitched);
}

// The names and number forms another run of the program reads.
TEST_F(SettingsTest, EachValueIsStoredUnderItsName) {
  SaveSettings(ChangedSettings());
  const std::pair<const char*, const char*> stored[] = {
      {"Start Minimized", "1"},
      {"TR Time", "500"},
      {"Block Size", "16384"},
      {"File Size", "0"},
      {"Write Delay", "1000"},
      {"Temperature Units", "2"},
      {"Temperature Show Both Units", "1"},
      {"Temperature Tray Icon", "0"},
      {"Temperature Color", "1193046"},
      {"Critical Temperature Color", "16711935"},
      {"Critical Temperature", "-40"},
      {"Read Color", "66051"},
      {"Write Color", "16777215"},
      {"All Disks", "1"},
      {"Erase Verify", "1"},
      {"Language", "2"},
  };
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  for (const auto& [name, text] : stored)
    EXPECT_EQ(text, file.value(QString::fromLatin1(name)).toString().toStdString()) << name;

  // Byte for byte what QSettings writes for the same values, so that files
  // of either kind load in both.
  const QString reference = home_.filePath(QStringLiteral("reference.ini"));
  {
    QSettings written(reference, QSettings::IniFormat);
    for (const auto& [name, text] : stored) written.setValue(QString::fromLatin1(name), text);
  }
  EXPECT_EQ(Bytes(reference), Bytes(SettingsFilePath()));
}

TEST_F(SettingsTest, UnusableValuesTakeTheirDefaults) {
  using Field = std::function<double(const AppSettings&)>;
  const Field blockSize = [](const AppSettings& s) { return s.blockSize; };
  const Field fileSize = [](const AppSettings& s) { return s.fileSize; };
  const Field testTime = [](const AppSettings& s) { return s.testTime; };
  const Field writeDelay = [](const AppSettings& s) { return s.writeDelay; };
  const Field units = [](const AppSettings& s) { return s.temperatureUnits; };
  const Field color = [](const AppSettings& s) { return s.readColor; };
  const Field minimized = [](const AppSettings& s) { return s.startMinimized; };
  const Field language = [](const AppSettings& s) { return s.language; };
  struct Case {
    const char* name;
    const char* stored;
    const Field& field;
    double expected;
  } cases[] = {
      {"Block Size", "0", blockSize, 128},      {"Block Size", "3", blockSize, 128},
      {"Block Size", "96", blockSize, 128},     {"Block Size", "32768", blockSize, 128},
      {"Block Size", "-128", blockSize, 128},   {"Block Size", "abc", blockSize, 128},
      {"Block Size", "1", blockSize, 1},        {"Block Size", "16384", blockSize, 16384},
      {"File Size", "-1", fileSize, 11},        {"File Size", "15", fileSize, 11},
      {"File Size", "0", fileSize, 0},          {"File Size", "14", fileSize, 14},
      {"TR Time", "0", testTime, 1.0},          {"TR Time", "-125", testTime, 1.0},
      {"TR Time", "1.5", testTime, 1.0},        {"Write Delay", "-1", writeDelay, 0},
      {"Write Delay", "1001", writeDelay, 0},   {"Write Delay", "1000", writeDelay, 1000},
      {"Temperature Units", "7", units, 7},     // the unit stays: anything but 1 is Fahrenheit
      {"Read Color", "-1", color, 0x00FFC000},  {"Read Color", "blue", color, 0x00FFC000},
      {"Start Minimized", "yes", minimized, 0}, {"Start Minimized", "1", minimized, 1},
      {"Language", "3", language, 0},           {"Language", "2", language, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " = " << c.stored);
    QFile::remove(SettingsFilePath());
    Store({{c.name, c.stored}});
    EXPECT_DOUBLE_EQ(c.expected, c.field(Loaded()));
  }
}

TEST_F(SettingsTest, UnparseableFileCountsAsMissing) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFilePath()).path()));
  {
    QFile garbage(SettingsFilePath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // A broken section header before usable-looking values.
    const char bytes[] = "[General\nBlock%20Size=64\n\x01\xff\xfe[[=\x00\n";
    garbage.write(bytes, sizeof bytes - 1);
  }
  ExpectDefaults(Loaded());

  // A directory where the file should be: nothing can be read or written.
  ASSERT_TRUE(QFile::remove(SettingsFilePath()));
  ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));
  ExpectDefaults(Loaded());
  AppSettings s = Loaded();
  s.blockSize = 64;
  SaveSettings(s);  // ignored
  ExpectDefaults(Loaded());
}

// Reading through a link is harmless; writing through it would let whoever
// placed it have a root run overwrite any file.
TEST_F(SettingsTest, ASymbolicLinkIsReadButNeverWrittenThrough) {
  ASSERT_TRUE(QDir().mkpath(Folder()));
  const QString target = home_.filePath(QStringLiteral("elsewhere.ini"));
  const struct {
    const char* what;
    const char* content;  // nullptr: the link dangles
  } cases[] = {
      {"link to a file", "[General]\nBlock%20Size=64\n"},
      {"dangling link", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(target);
    QFile::remove(SettingsFilePath());
    if (c.content) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    ASSERT_TRUE(QFile::link(target, SettingsFilePath()));
    if (c.content) {
      EXPECT_EQ(64, Loaded().blockSize);
    }

    testing::internal::CaptureStderr();
    SaveSettings(ChangedSettings());
    EXPECT_EQ("Korvex Pro: settings not saved: " + SettingsFilePath().toStdString() +
                  " is a symbolic link\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(target, QFileInfo(SettingsFilePath()).symLinkTarget());
    if (c.content) {
      EXPECT_EQ(QByteArray(c.content), Bytes(target));
    } else {
      EXPECT_FALSE(QFileInfo::exists(target));
    }
  }
}

// A folder another user may change could get a link or a file of theirs
// under our name between two looks; only the effective user's own folder,
// or a sticky one, is written to.
TEST_F(SettingsTest, OnlyAFolderNoOtherUserCanChangeIsWrittenTo) {
  constexpr uid_t kNobody = 65534;
  const struct {
    mode_t mode;
    bool foreignOwner;
    bool saved;
    const char* problem;
  } cases[] = {
      {0700, false, true, ""},
      {0755, false, true, ""},
      {01777, false, true, ""},
      {0775, false, false, "is writable by other users"},
      {0757, false, false, "is writable by other users"},
      {0755, true, false, "belongs to another user"},
  };
  const QByteArray old = "[General]\nBlock%20Size=64\n";
  const bool root = geteuid() == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.foreignOwner ? " nobody's" : ""));
    if (c.foreignOwner && !root) continue;
    QDir(Folder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    {
      QFile file(SettingsFilePath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    const std::string folder = Folder().toStdString();
    ASSERT_EQ(0, chmod(folder.c_str(), c.mode));
    if (c.foreignOwner) {
      ASSERT_EQ(0, chown(folder.c_str(), kNobody, kNobody));
    }

    testing::internal::CaptureStderr();
    SaveSettings(ChangedSettings());
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.saved) {
      EXPECT_EQ("", said);
      EXPECT_EQ(16384, Loaded().blockSize);
    } else {
      EXPECT_EQ("Korvex Pro: settings not saved: " + folder + " " + c.problem + "\n", said);
      EXPECT_EQ(old, Bytes(SettingsFilePath()));
      EXPECT_EQ(QStringList{QFileInfo(SettingsFilePath()).fileName()},
                QDir(Folder()).entryList(QDir::Files | QDir::Hidden));
    }
  }
  if (!root) GTEST_SKIP() << "a folder of another user needs root to make";
}

// Even under a umask that lets the group or others write, the folder the
// save makes is one the next save accepts.
TEST_F(SettingsTest, TheFolderASaveMakesIsWritableByItsOwnerOnly) {
  const mode_t before = umask(0);
  SaveSettings(ChangedSettings());
  umask(before);
  struct stat st {};
  ASSERT_EQ(0, stat(Folder().toLocal8Bit().constData(), &st));
  EXPECT_EQ(0u, st.st_mode & (S_IWGRP | S_IWOTH));
  EXPECT_EQ(16384, Loaded().blockSize);
}

// The file is replaced whole: a write that fails half way (here at the
// file size limit) leaves the old file as it was and no scrap beside it.
TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileWhole) {
  SaveSettings(ChangedSettings());
  ASSERT_EQ(0, chmod(SettingsFilePath().toLocal8Bit().constData(), 0640));
  const QByteArray old = Bytes(SettingsFilePath());
  ASSERT_GT(old.size(), 100);

  struct rlimit saved {};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  struct rlimit small = saved;
  small.rlim_cur = 100;
  // Past the limit write() fails with EFBIG instead of raising SIGXFSZ.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, sigaction(SIGXFSZ, &ignore, &before));
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  SaveSettings(AppSettings{});
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);

  EXPECT_EQ(old, Bytes(SettingsFilePath()));
  const QStringList entries = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(QStringList{QFileInfo(SettingsFilePath()).fileName()}, entries);

  // A save that succeeds replaces the file and keeps its permissions.
  SaveSettings(AppSettings{});
  EXPECT_NE(old, Bytes(SettingsFilePath()));
  struct stat st {};
  ASSERT_EQ(0, stat(SettingsFilePath().toLocal8Bit().constData(), &st));
  EXPECT_EQ(0640u, st.st_mode & 0777);
  EXPECT_EQ(entries, QDir(Folder()).entryList(QDir::Files | QDir::Hidden));
}

}  // namespace
}  // namespace kvx
