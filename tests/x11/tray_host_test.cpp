// The notification area as Qt's xcb platform and the X server see it:
// available exactly when the tray host runs, icons docked into it on screen,
// and every way an icon leaves noticed.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QSystemTrayIcon>

#include <memory>

#include "tests/x11/tray_log.h"
#include "tests/x11/x_client.h"

namespace kvx::test {
namespace {

QIcon SixteenPixelIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::blue);
  return QIcon(pixmap);
}

#define SKIP_WITHOUT_TRAY() \
  if (!TrayExpected()) GTEST_SKIP() << "needs the notification area of x11_with_tray"

TEST(SystemTray, IsAvailableExactlyWhenTheHostRuns) {
  EXPECT_EQ(QSystemTrayIcon::isSystemTrayAvailable(), TrayExpected());
}

TEST(SystemTray, ShownIconDocksOnScreenAndHiddenIconUndocks) {
  SKIP_WITHOUT_TRAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  TrayLog log;
  QSystemTrayIcon icon(SixteenPixelIcon());
  for (const char* round : {"first show", "shown again after hide"}) {
    SCOPED_TRACE(round);
    icon.show();
    const std::optional<WId> docked = log.WaitForDocked();
    ASSERT_TRUE(docked) << "the host reported no icon docked";
    EXPECT_NE(OwnWindow(*docked), nullptr) << "the docked window is not this program's";
    EXPECT_TRUE(x.DockedVisibly(*docked));
    icon.hide();
    EXPECT_TRUE(log.WaitForUndocked(*docked));
  }
}

TEST(SystemTray, TwoIconsDockApartAndDeletingOneUndocksOnlyIt) {
  SKIP_WITHOUT_TRAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  TrayLog log;
  QSystemTrayIcon first(SixteenPixelIcon());
  auto second = std::make_unique<QSystemTrayIcon>(SixteenPixelIcon());
  first.show();
  const std::optional<WId> firstWindow = log.WaitForDocked();
  second->show();
  const std::optional<WId> secondWindow = log.WaitForDocked();
  ASSERT_TRUE(firstWindow && secondWindow);
  EXPECT_NE(x.Parent(*firstWindow), x.Parent(*secondWindow)) << "both icons in one container";
  EXPECT_NE(x.Left(x.Parent(*firstWindow)), x.Left(x.Parent(*secondWindow))) << "icons overlap";

  second.reset();
  EXPECT_TRUE(log.WaitForUndocked(*secondWindow));
  EXPECT_FALSE(log.WaitForUndocked(*firstWindow, std::chrono::milliseconds(300)));
  EXPECT_TRUE(x.DockedVisibly(*firstWindow)) << "the remaining icon left the tray";
}

// A plain XEmbed client, which leaves in ways Qt's icon never does: destroyed
// or reparented while docked.
TEST(TrayHost, EmbedsAPlainClientAndNoticesEveryWayItLeaves) {
  SKIP_WITHOUT_TRAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  TrayLog log;
  struct Case {
    const char* how;
    void (*leave)(XClient& x, xcb_window_t window);
    bool windowRemains;
  } cases[] = {
      {"destroyed", [](XClient& x, xcb_window_t w) { xcb_destroy_window(x.connection(), w); },
       false},
      {"unmapped", [](XClient& x, xcb_window_t w) { xcb_unmap_window(x.connection(), w); }, true},
      {"reparented to the root",
       [](XClient& x, xcb_window_t w) { xcb_reparent_window(x.connection(), w, x.root(), 0, 0); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const xcb_window_t window = x.CreateIconWindow();
    ASSERT_TRUE(x.RequestDock(window));
    EXPECT_EQ(log.WaitForDocked(), window);
    EXPECT_TRUE(x.DockedVisibly(window));
    EXPECT_TRUE(x.ToldItIsEmbedded(window));
    c.leave(x, window);
    xcb_flush(x.connection());
    EXPECT_TRUE(log.WaitForUndocked(window));
    if (c.windowRemains) {
      EXPECT_EQ(x.Parent(window), x.root()) << "the host kept or destroyed the window";
    }
    xcb_destroy_window(x.connection(), window);
  }
}

}  // namespace
}  // namespace kvx::test
