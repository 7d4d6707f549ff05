#include "app/settings.h"

#include <gtest/gtest.h>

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
  s.criticalTemperature = 140;
  s.readColor = 0x00010203;
  s.writeColor = 0x00FFFFFF;
  s.allDisks = 1;
  s.fileSize = 0;
  s.writeDelay = 1000;
  s.testTime = 0.5;
  s.blockSize = 16384;
  s.powerSchemeSwitched = true;
  return s;
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
  const AppSettings s = ChangedSettings();
  SaveSettings(s);

  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  EXPECT_EQ(14, file.allKeys().size()) << file.allKeys().join(", ").toStdString();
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
  EXPECT_EQ(s.fileSize, back.fileSize);
  EXPECT_EQ(s.writeDelay, back.writeDelay);
  EXPECT_DOUBLE_EQ(s.testTime, back.testTime);
  EXPECT_EQ(s.blockSize, back.blockSize);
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
      {"Critical Temperature", "140"},
      {"Read Color", "66051"},
      {"Write Color", "16777215"},
      {"All Disks", "1"},
  };
  QSettings file(SettingsFilePath(), QSettings::IniFormat);
  for (const auto& [name, text] : stored)
    EXPECT_EQ(text, file.value(QString::fromLatin1(name)).toString().toStdString()) << name;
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

}  // namespace
}  // namespace kvx
