#include "pages/profile_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/resources.h"
#include "jobs/run_guard.h"
#include "pages/erase_page.h"
#include "pages/error_scan_page.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"
#include "ui/app_settings.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

// The tab over a loop device: the whole disk read in the default set's
// four profiles, a row each with its figures, and the report of them.
TEST(ProfilePage, ReadsTheWholeDiskAndShowsEveryProfile) {
  InitResources();
  SetUnattended(true);
  RegisterMainControls(nullptr, nullptr, nullptr);
  KVX_ATTACH_LOOP(loop, 32 << 20);
  test::LoopDisks disks({loop.device()});
  ASSERT_EQ(1, disks.table.count);
  ShellState shell;
  int done = 0;
  shell.testDone = [&] {
    ++done;
    return 1;
  };
  AppSettings settings;
  CProfiles page(shell, kResizeProfiles);
  page.SetProfileSeconds(0.2);
  page.SetSpanBytes(16 << 20);
  test::SizeAsTabPage(page);
  page.HandDisk(&disks.table.records[0], &settings);
  ASSERT_EQ(1, page.targetList()->count());  // no mounted volume: the whole disk only
  EXPECT_FALSE(page.writeBox()->isChecked());
  page.show();
  page.startButton()->click();
  ASSERT_TRUE(test::WaitUntil([&] { return done == 1; }));
  EXPECT_FALSE(page.LastRunFailed());
  ASSERT_EQ(4, page.table()->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("SEQ1M Q8T1 读取"), page.table()->topLevelItem(0)->text(0));
  EXPECT_EQ(QStringLiteral("RND4K Q1T1 读取"), page.table()->topLevelItem(3)->text(0));
  for (int r = 0; r < 4; ++r) EXPECT_GT(page.table()->topLevelItem(r)->text(2).toDouble(), 0) << r;
  std::string report;
  page.AppendReport(report);
  EXPECT_NE(std::string::npos, report.find("RND4K Q32T1 读取"));
  test::SaveScreenshot(page.grab().toImage(), QStringLiteral("profile_page_loop"));

  // The surface tabs' boxes for the fast transfers, where they stand.
  CErrorScan scan(shell, kResizeErrorScan);
  test::SizeAsTabPage(scan);
  scan.HandDisk(&disks.table.records[0], &settings);
  test::SaveScreenshot(scan.grab().toImage(), QStringLiteral("error_scan_fast_box"));
  CDestroyer erase(shell, kResizeErase);
  test::SizeAsTabPage(erase);
  erase.HandDisk(&disks.table.records[0], &settings);
  test::SaveScreenshot(erase.grab().toImage(), QStringLiteral("erase_fast_box"));
}

}  // namespace
}  // namespace kvx
