// The main window in a real X session: hidden in the notification area only
// when the icon is docked there, brought back from the icon's menu, and the
// menu's Exit ending the program without saving the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_dialog.h"
#include "app/resources.h"
#include "app/tray_icon.h"
#include "jobs/power_scheme.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/fake_nvme_device.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/screenshot.h"
#include "tests/x11/tray_log.h"
#include "tests/x11/x_client.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

class MainWindowTrayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitResources(); }

  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.root().c_str(), 1);
    SetUnattended(true);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
    // An NVMe drive whose recorded log says 50 ℃.
    system_.paths = {"/dev/nvme0n1"};
    system_.disks["/dev/nvme0n1"].handle = test::RecordedQemuNvme(std::string(KVX_TEST_DATA) + "/drives");
  }

  void WriteSettings(const std::string& lines) {
    config_.Write("Taliven Software/kvx_x11.ini", "[General]\n" + lines);
  }
  QString SettingsFile() const {
    return QString::fromStdString(config_.Path("Taliven Software/kvx_x11.ini"));
  }
  // The menu item with this text.
  static QAction* Item(CMainDialog& window, const char* text) {
    for (QAction* a : window.tray()->menu()->actions())
      if (a->text() == QString::fromUtf8(text)) return a;
    return nullptr;
  }

  static AppSettings Blue() {
    AppSettings settings;
    settings.temperatureColor = Rgb(0, 0, 255);
    settings.criticalTemperature = 999;
    return settings;
  }
  // The inked pixels of a picture within their bounding box, a row of '#'
  // and '.' per line, so that pictures at different offsets compare.
  template <typename Inked>
  static std::string InkMask(const QImage& image, Inked inked) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (inked(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    std::string mask;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) mask += inked(image.pixel(x, y)) ? '#' : '.';
      mask += '\n';
    }
    return mask;
  }

  test::TempTree config_;
  test::FakeDiskSystem system_;
};

TEST_F(MainWindowTrayTest, StartsHiddenOnlyWithTheIconDocked) {
  struct Case {
    const char* commandLine;
    const char* settings;
    bool hiddenWithTray;
  } cases[] = {
      {"/MINIMIZE", "", true},
      {"", "Start%20Minimized=1\n", true},
      {"", "", false},
      {"/MINIMIZE", "Temperature%20Tray%20Icon=0\n", false},
      // An unattended run has no icon to come back from.
      {"/MINIMIZE /FUNCTION:INFO /QUIT", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + " | " + c.settings);
    WriteSettings(c.settings);
    const bool hidden = c.hiddenWithTray && test::TrayExpected();
    CMainDialog window(system_, c.commandLine);
    ASSERT_TRUE(window.Initialize());
    if (window.ended()) continue;  // the unattended Info run ended at start-up
    window.show();
    EXPECT_EQ(!hidden, window.windowVisible());
    if (hidden) {
      QTest::qWait(100);
      EXPECT_FALSE(window.isVisible());
    } else {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
  }
}

TEST_F(MainWindowTrayTest, HideAndShowFromTheIconThenExitWithoutSaving) {
  if (!test::TrayExpected()) GTEST_SKIP() << "needs the notification area of x11_with_tray";
  test::XClient x;
  ASSERT_TRUE(x.connected());
  test::TrayLog log;
  WriteSettings("Temperature%20Color=16711680\n");  // blue
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::optional<WId> docked = log.WaitForDocked();
  ASSERT_TRUE(docked) << "the temperature icon never docked";
  EXPECT_TRUE(x.DockedVisibly(*docked));
  // The X server shows the temperature's picture: "50" and the ring, every
  // pixel of it in the normal colour.
  const auto shown = [&] {
    return InkMask(QGuiApplication::primaryScreen()->grabWindow(*docked).toImage(),
                   [](QRgb p) { return p == qRgb(0, 0, 255); });
  };
  const std::string expected = InkMask(MakeTemperatureIcon(50, Blue()),
                                       [](QRgb p) { return qAlpha(p) == 255; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }))
      << "the docked icon shows\n" << shown() << "\ninstead of\n" << expected;
  EXPECT_TRUE(test::SaveScreenshot(
      QGuiApplication::primaryScreen()->grabWindow(*docked).toImage().scaled(128, 128), "tray_icon_docked"));
  const QString model = QString::fromStdString(window.diskTable().records[0].model);
  EXPECT_EQ(model + QString::fromUtf8("\n温度：50℃"), window.tray()->icon()->toolTip());

  const WId main = window.winId();
  window.trayButton()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !x.Viewable(main); }));
  // Any other show request keeps it hidden until the icon brings it back.
  window.show();
  QTest::qWait(100);
  EXPECT_FALSE(x.Viewable(main));
  emit window.tray()->icon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.Viewable(main); }));

  window.trayButton()->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !x.Viewable(main); }));
  QAction* show = Item(window, "Korvex");
  ASSERT_NE(nullptr, show);
  show->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.Viewable(main); }));

  QAction* exit = Item(window, "退出");
  ASSERT_NE(nullptr, exit);
  exit->trigger();
  EXPECT_TRUE(window.ended());
  EXPECT_TRUE(log.WaitForUndocked(*docked));
  // The file is as this test wrote it: nothing was saved.
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray("[General]\nTemperature%20Color=16711680\n"), file.readAll());
}

TEST_F(MainWindowTrayTest, ExitButtonSavesAndTakesTheIconAway) {
  test::TrayLog log;
  std::optional<WId> docked;
  {
    CMainDialog window(system_, "");
    ASSERT_TRUE(window.Initialize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (test::TrayExpected()) docked = log.WaitForDocked();
    window.exitButton()->click();
    EXPECT_TRUE(window.ended());
  }
  EXPECT_TRUE(QFile::exists(SettingsFile()));
  if (test::TrayExpected()) {
    ASSERT_TRUE(docked);
    EXPECT_TRUE(log.WaitForUndocked(*docked));
  }
}

}  // namespace
}  // namespace kvx
