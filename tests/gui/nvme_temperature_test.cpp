// The main window's temperature label on an NVMe disk: the composite
// temperature of its SMART / Health log, as attribute 194 for ATA disks.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdlib>

#include "app/main_dialog.h"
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
  nvme->smartLog.clear();  // the admin channel fails
  choose(1);
  choose(0);
  EXPECT_EQ(QStringLiteral("-- ℃"), window.temperatureText());
}

}  // namespace
}  // namespace kvx
