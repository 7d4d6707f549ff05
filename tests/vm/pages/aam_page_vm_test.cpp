// The AAM tab, offscreen in the test VM, on emulated drives without AAM:
// nothing to read or set, and the access-time test runs to the end over
// the kernel's real read path.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QProgressBar>
#include <QSlider>

#include <string>

#include "disk/disk_enumeration.h"
#include "jobs/power_scheme.h"
#include "jobs/run_guard.h"
#include "pages/aam_page.h"
#include "platform/linux_disk_system.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

// What hdparm -M says of the disk's acoustic management.
std::string HdparmAcoustic(const std::string& path) {
  const std::string value = vm::ValueAfter(vm::Run("hdparm -M " + path + " 2>&1"), "acoustic");
  const size_t start = value.find_first_not_of("= ");
  return start == std::string::npos ? "" : value.substr(start);
}

TEST(VmAamPage, DrivesWithoutAamShowNothingToSetAndTestToTheEnd) {
  SetPowerSchemeRoot("/nonexistent-kvx-sys");
  SetUnattended(true);
  RegisterMainControls(nullptr, nullptr, nullptr);
  for (const char* label : {"SATA0", "NVME0", "USB0"}) {
    SCOPED_TRACE(label);
    const std::string path = vm::Disk(label);
    ASSERT_FALSE(path.empty());
    LinuxDiskSystem system({path});
    DiskTable table;
    EnumerateDisks(system, table);
    ASSERT_EQ(1, table.count);
    DriveRecord& disk = table.records[0];
    EXPECT_NE(FeatureFlag::kSupported, disk.featAam);

    ShellState shell;
    shell.system = &system;
    AppSettings settings;
    CTools page(shell, 0);
    shell.exclusiveStarts.Assign({page.testButton()});
    page.HandDisk(&disk, &settings);
    const QStringList values = page.ValueTexts();
    EXPECT_EQ("n/a", values[0]);
    EXPECT_EQ("n/a", values[1]);
    EXPECT_EQ(QString::number(page.slider()->value()), values[2]);  // where the slider stands
    EXPECT_FALSE(page.setButton()->isEnabled());
    EXPECT_FALSE(page.sweepButton()->isEnabled());
    EXPECT_FALSE(page.slider()->isEnabled());
    ASSERT_TRUE(page.testButton()->isEnabled());

    page.testButton()->click();
    ASSERT_TRUE(test::WaitUntil([&] { return !page.Running(); }, 120000));
    EXPECT_FALSE(page.LastRunFailed());
    EXPECT_EQ(100, page.progress()->value());
    const QString average = page.ValueTexts()[3];
    EXPECT_TRUE(average.endsWith(" ms")) << average.toStdString();
    EXPECT_GT(average.chopped(3).toDouble(), 0.0) << average.toStdString();
    std::printf("%s %s: average access time %s\n", label, path.c_str(),
                average.toUtf8().constData());
  }
  EXPECT_EQ("not supported", HdparmAcoustic(vm::Disk("SATA0")));
}

}  // namespace
}  // namespace kvx
