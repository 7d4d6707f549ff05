// The Info and Health tabs, offscreen in the test VM, on the emulated NVMe
// drive; their pictures land in $KVX_VM_OUT/screenshots for the host.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "app/main_dialog.h"
#include "disk/disk_enumeration.h"
#include "jobs/power_scheme.h"
#include "pages/health_page.h"
#include "pages/info_page.h"
#include "pages/styled_list.h"
#include "platform/linux_disk_system.h"
#include "ui/dialog_layout.h"
#include "tests/vm/guest_support.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

void Save(QWidget& page, const char* name) {
  const QString dir = QString::fromStdString(vm::Env("KVX_VM_OUT")) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(page.grab().toImage().save(dir + "/" + name + ".png", "PNG")) << name;
}

// The size of the tab sheet's pages: 357 x 210 dialog units.
void SizeAsTabPage(QWidget& page) {
  const ControlRect r = DialogRectToPixels({0, 0, 357, 210}, MeasureDialogFont(DialogFont()));
  page.resize(r.width, r.height);
}

QStringList LabelTexts(const QWidget& page) {
  QStringList texts;
  for (const QLabel* l : page.findChildren<QLabel*>()) texts << l->text();
  return texts;
}

TEST(VmNvmePages, InfoAndHealthShowTheDrive) {
  const std::string path = vm::Disk("NVME0");
  ASSERT_FALSE(path.empty());
  LinuxDiskSystem system({path});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  DriveRecord& disk = table.records[0];
  ShellState shell;
  shell.system = &system;

  CInfo info(shell, kResizeInfo);
  SizeAsTabPage(info);
  info.SetDisk(&disk);
  info.Refresh();
  Save(info, "info_page_vm_nvme");
  const QStringList labels = LabelTexts(info);
  for (const std::string& value : {disk.firmware, disk.serial, std::string("NVMe 1.4")})
    EXPECT_TRUE(labels.contains(QString::fromStdString(value))) << value;

  CHealth health(shell, kResizeHealth);
  SizeAsTabPage(health);
  health.SetDisk(&disk);
  health.Refresh(true);
  Save(health, "health_page_vm_nvme");
  const auto* list = health.findChild<CStyledListCtrl*>(QStringLiteral("attributeList"));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(14, list->ItemCount());
  EXPECT_TRUE(LabelTexts(health).contains(QStringLiteral("好")));
  // The controller refuses self-tests (OACS bit 4 clear): no buttons, and the page says so.
  health.show();
  EXPECT_FALSE(health.findChild<QPushButton*>(QStringLiteral("shortTest"))->isVisible());
  EXPECT_EQ(QString::fromUtf8("此驱动器不支持自检"),
            health.findChild<QLabel*>(QStringLiteral("selfTestReason"))->text());
  EXPECT_TRUE(health.result().logs.errorLog.has_value());
}

TEST(VmNvmePages, TemperatureLabelIsSmartctlsTemperature) {
  const std::string path = vm::Disk("NVME0");
  ASSERT_FALSE(path.empty());
  setenv("XDG_CONFIG_HOME", "/tmp/kvx-nvme-config", 1);
  SetUnattended(true);
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
  LinuxDiskSystem system({path});
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  // "Temperature:                        50 Celsius"
  const std::string smartctl =
      vm::ValueAfter(vm::Run("smartctl -A " + vm::Env("KVX_VM_NVME0_CTRL")), "Temperature:");
  ASSERT_NE(std::string::npos, smartctl.find(" Celsius")) << smartctl;
  EXPECT_EQ(smartctl.substr(0, smartctl.find(' ')) + "℃", window.temperatureText().toStdString());
}

}  // namespace
}  // namespace kvx
