// The main window's temperature label on an NVMe disk: the composite
// temperature of its SMART / Health log, as attribute 194 for ATA disks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSystemTrayIcon>

#include <cstdlib>

#include "app/main_dialog.h"
#include "app/tray_icon.h"
#include "jobs/power_scheme.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/fake_nvme_device.h"
#include "tests/fakes/temp_tree.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

TEST(NvmeTemperatureLabel, CompositeTemperatureOrDashes) {
  test::TempTree config;
  setenv("XDG_CONFIG_HOME", config.root().c_str(), 1);
  SetUnattended(true);
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
  auto nvme = test::RecordedQemuNvme(std::string(KVX_TEST_DATA) + "/drives");
  auto plain = std::make_shared<test::FakeDisk>(131072, 512, "/dev/nvme1n1");
  plain->properties.product = "KVX PLAIN";
  test::FakeDiskSystem system;
  system.paths = {"/dev/nvme0n1", "/dev/nvme1n1"};
  system.disks["/dev/nvme0n1"].handle = nvme;
  system.disks["/dev/nvme1n1"].handle = plain;
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  // The recorded log: 323 K.
  EXPECT_EQ(QStringLiteral("50℃"), window.temperatureText());
  // The tray icon is on by default, the critical temperature 55 ℃.
  const CTrayIcon& tray = *window.tray();
  ASSERT_TRUE(tray.present());
  const QString model = QString::fromStdString(window.diskTable().records[0].model);
  EXPECT_EQ(model + QString::fromUtf8("\n温度：50℃"), tray.icon()->toolTip());
  EXPECT_EQ(QString(), tray.balloonTitle());

  auto* combo = window.findChild<QComboBox*>();
  ASSERT_NE(nullptr, combo);
  const auto choose = [&](int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  choose(1);
  EXPECT_EQ(QStringLiteral("-- ℃"), window.temperatureText());
  nvme->smartLog[1] = 0x50;  // 336 K
  choose(0);
  EXPECT_EQ(QStringLiteral("63℃"), window.temperatureText());
  EXPECT_EQ(QString::fromUtf8("临界硬盘温度"), tray.balloonTitle());
  EXPECT_EQ(model + QString::fromUtf8("\n温度：63C"), tray.balloonText());
  nvme->smartLog.clear();  // the admin channel fails
  choose(1);
  choose(0);
  EXPECT_EQ(QStringLiteral("-- ℃"), window.temperatureText());
  // A failed reading leaves the icon as it was.
  EXPECT_EQ(model + QString::fromUtf8("\n温度：63℃"), tray.icon()->toolTip());
}

}  // namespace
}  // namespace kvx
