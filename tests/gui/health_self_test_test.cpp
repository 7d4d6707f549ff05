// The Health tab's self-test controls offscreen, over a drive behind the
// page's drive interface whose test counts down.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <functional>

#include "pages/drive_log_dialog.h"
#include "pages/health_page.h"
#include "pages/health_view.h"
#include "pages/styled_list.h"
#include "tests/fakes/fake_health_drive.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/screenshot.h"
#include "ui/app_settings.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

SelfTestSupport Offered(bool shortAndExtended, bool conveyance) {
  SelfTestSupport s;
  s.shortTest = s.extended = shortAndExtended;
  s.conveyance = conveyance;
  s.shortMinutes = 2;
  s.extendedMinutes = 54;
  s.conveyanceMinutes = 5;
  return s;
}

struct Rig {
  explicit Rig(SelfTestSupport support) {
    test::SizeAsTabPage(page);
    page.SetPollInterval(5ms);
    page.SetDriveFactory([this, support](const DriveRecord&) {
      auto drive = std::make_unique<test::FakeHealthDrive>(support);
      fake = drive.get();
      return drive;
    });
    page.HandDisk(&record, &settings);
    page.show();
  }
  template <class T>
  T* Child(const char* name) { return page.findChild<T*>(QString::fromUtf8(name)); }
  QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
  QString Text() { return Child<QLabel>("selfTestText")->text(); }
  // Handles the page's posts until done() holds (at most two seconds).
  bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }
  void Screenshot(const char* name) { test::SaveScreenshot(page.grab().toImage(), QString::fromUtf8(name)); }

  DriveRecord record;
  AppSettings settings;
  ShellState shell;
  CHealth page{shell, kResizeHealth};
  test::FakeHealthDrive* fake = nullptr;
};

// Each button is enabled as the drive offers its test; a drive without
// self-tests gets no buttons and says so; abort waits for a test.
TEST(CHealthSelfTest, ButtonsFollowTheDrivesTests) {
  struct Case {
    SelfTestSupport support;
    bool shown, shortOn, extendedOn, conveyanceOn;
    const char* reason;
  };
  const Case cases[] = {
      {Offered(true, false), true, true, true, false, ""},
      {Offered(true, true), true, true, true, true, ""},
      {Offered(false, false), false, false, false, false, "此驱动器不支持自检"},
  };
  for (const Case& c : cases) {
    Rig rig(c.support);
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(c.shown, rig.Button("shortTest")->isVisible());
    EXPECT_EQ(c.shortOn, rig.Button("shortTest")->isEnabled());
    EXPECT_EQ(c.extendedOn, rig.Button("extendedTest")->isEnabled());
    EXPECT_EQ(c.conveyanceOn, rig.Button("conveyanceTest")->isEnabled());
    EXPECT_FALSE(rig.Button("abortTest")->isEnabled());
    EXPECT_FALSE(rig.Child<QProgressBar>("selfTestProgress")->isVisible());
    EXPECT_EQ(QString::fromUtf8(c.reason), rig.Child<QLabel>("selfTestReason")->text());
    EXPECT_TRUE(rig.Button("showLogs")->isVisible());
    if (!c.shown) rig.Screenshot("health_self_test_unsupported");
  }
}

// A disk without SMART says why the page is empty and offers neither tests nor logs.
TEST(CHealthSelfTest, DiskWithoutSmartSaysWhy) {
  ShellState shell;
  CHealth page{shell, kResizeHealth};
  test::SizeAsTabPage(page);
  DriveRecord usb;  // no IDENTIFY answered
  page.HandDisk(&usb, nullptr);
  page.show();
  EXPECT_EQ(QString::fromUtf8("此磁盘不回应 ATA 命令（USB 桥接、SCSI 磁盘或映像文件），没有 SMART 数据"),
            page.findChild<QLabel*>(QStringLiteral("selfTestReason"))->text());
  EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("shortTest"))->isVisible());
  EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("showLogs"))->isVisible());
  test::SaveScreenshot(page.grab().toImage(), QStringLiteral("health_no_smart"));
}

// The run draws the countdown with the time left, holds the buttons while
// it goes on, and ends on the log's new entry.
TEST(CHealthSelfTest, ProgressCountsDownToTheLoggedEnd) {
  Rig rig(Offered(true, false));
  rig.fake->SetStep(40);
  rig.fake->HoldAt(60);
  rig.Button("shortTest")->click();
  auto* bar = rig.Child<QProgressBar>("selfTestProgress");
  ASSERT_TRUE(rig.WaitFor([&] { return bar->value() == 40; }));
  EXPECT_TRUE(rig.page.SelfTestRunning());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(QString::fromUtf8("剩余约 2 分钟"), rig.Text());  // 60 % of 2 minutes, rounded up
  EXPECT_FALSE(rig.Button("shortTest")->isEnabled());
  EXPECT_FALSE(rig.Button("extendedTest")->isEnabled());
  EXPECT_TRUE(rig.Button("abortTest")->isEnabled());
  rig.Screenshot("health_self_test_running");

  rig.fake->HoldAt(0);
  ASSERT_TRUE(rig.WaitFor([&] { return !rig.page.SelfTestRunning(); }));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(QString::fromUtf8("上次：完成，无错误"), rig.Text());
  EXPECT_TRUE(rig.Button("shortTest")->isEnabled());
  ASSERT_EQ(1u, rig.page.result().logs.selfTests.size());
  EXPECT_NE(std::string::npos, rig.page.result().model.find("KVX"));
  rig.Screenshot("health_self_test_done");
}

// Abort reaches the drive through the run; the page ends on the aborted entry.
TEST(CHealthSelfTest, AbortEndsTheTest) {
  Rig rig(Offered(true, false));
  rig.fake->HoldAt(100);
  rig.Button("extendedTest")->click();
  ASSERT_TRUE(rig.WaitFor([&] { return rig.fake->StateReads() > 0; }));
  rig.Button("abortTest")->click();
  EXPECT_FALSE(rig.Button("abortTest")->isEnabled());  // sent once
  ASSERT_TRUE(rig.WaitFor([&] { return !rig.page.SelfTestRunning(); }));
  EXPECT_EQ((std::vector<SelfTestCommand>{SelfTestCommand::kExtended, SelfTestCommand::kAbort}), rig.fake->Sent());
  EXPECT_EQ(QString::fromUtf8("上次：被主机中止"), rig.Text());
}

// Closing the program stops the watching only and says so: to the user who
// exits (the notice the main window shows) and on standard error.
TEST(CHealthSelfTest, ClosingLeavesTheDrivesTestRunning) {
  Rig rig(Offered(true, false));
  EXPECT_TRUE(rig.page.GoesOnAfterExit().isEmpty());
  rig.fake->HoldAt(100);
  rig.Button("shortTest")->click();
  ASSERT_TRUE(rig.WaitFor([&] { return rig.fake->StateReads() > 0; }));
  EXPECT_EQ(QString::fromUtf8("驱动器的短时自检在程序结束后继续进行，结果记入驱动器的自检日志。"),
            rig.page.GoesOnAfterExit());
  testing::internal::CaptureStderr();
  rig.page.CloseRun();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("short self-test goes on")) << said;
  EXPECT_EQ(std::vector<SelfTestCommand>{SelfTestCommand::kShort}, rig.fake->Sent());
  EXPECT_TRUE(rig.fake->Read().logs.state.running);
}

// The logs on request: the self-test log newest first with a failed test
// in red, the error log's count and entries.
TEST(CHealthSelfTest, LogDialogListsBothLogs) {
  Rig rig(Offered(true, false));
  rig.fake->SetStep(100);
  rig.fake->SetOutcome(SelfTestStatus::kFailedRead, 123456);
  rig.Button("shortTest")->click();
  ASSERT_TRUE(rig.WaitFor([&] { return !rig.page.SelfTestRunning(); }));
  EXPECT_EQ(QString::fromUtf8("上次：失败（读取部件）"), rig.Text());
  HealthResult result = rig.page.result();
  ErrorLogEntry error;
  error.number = 3;
  error.lba = 123456;
  error.lifetimeHours = 4660;
  error.timestampMs = 1500;
  error.command = 0x25;
  result.logs.errorLog = ErrorLog{3, {error}};
  CDriveLogDialog dialog(result);
  dialog.show();
  CStyledListCtrl* tests = dialog.selfTestList();
  ASSERT_EQ(1, tests->ItemCount());
  EXPECT_EQ(QString::fromUtf8("失败（读取部件）"), tests->ItemText(0, 2));
  EXPECT_EQ(QStringLiteral("123456"), tests->ItemText(0, 5));
  EXPECT_EQ(kFailedRowColor, tests->Resolve(tests->model()->index(0, 1), false).background);
  ASSERT_EQ(1, dialog.errorList()->ItemCount());
  EXPECT_EQ(QStringLiteral("0x25"), dialog.errorList()->ItemText(0, 4));
  test::SaveScreenshot(dialog.grab().toImage(), QStringLiteral("health_drive_logs"));
  rig.Screenshot("health_self_test_failed");
}

}  // namespace
}  // namespace kvx
