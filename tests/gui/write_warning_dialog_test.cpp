#include "pages/write_warning_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/resources.h"
#include "jobs/write_warning_text.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::FakeDiskSystem;

class WriteWarningDialogTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitResources(); }

  void SetUp() override {
    disk_.devicePath = "/dev/sdz";
    disk_.model = "ST380011A";
    disk_.sectorCount = 156301488;
    disk_.bytesPerSector = 512;
    system_.paths = {disk_.devicePath};
    system_.disks[disk_.devicePath].handle = writer_;
  }

  DriveRecord disk_;
  FakeDiskSystem system_;
  std::shared_ptr<FakeDisk> writer_ = std::make_shared<FakeDisk>(64, 512, "/dev/sdz");
};

TEST_F(WriteWarningDialogTest, BlankDiskGetsTheWarningAndTheTickUnlocksOk) {
  CWriteWarningDialog dialog(&disk_, &system_);
  EXPECT_TRUE(dialog.warningForm());
  EXPECT_EQ(QString::fromUtf8(kWarningCaption), dialog.windowTitle());
  EXPECT_EQ(QString::fromUtf8(kWriteWarningText), dialog.messageLabel()->text());
  EXPECT_EQ(QStringLiteral("设备: ST380011A (80 GB)"), dialog.deviceLabel()->text());
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  ASSERT_TRUE(dialog.confirmBox()->isEnabled());
  for (bool ticked : {true, false, true}) {
    dialog.confirmBox()->click();
    EXPECT_EQ(ticked, dialog.okButton()->isEnabled());
  }
  EXPECT_TRUE(test::SaveScreenshot(dialog.grab().toImage(), QStringLiteral("write_warning_warning")));
  dialog.okButton()->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ(writer_, dialog.TakeWritingHandle());
}

// Volumes, anything else living on the disk, or a refused exclusive open:
// the error form, whose OK no click can enable, and no writing handle.
TEST_F(WriteWarningDialogTest, AnythingOnTheDiskGetsTheErrorForm) {
  const struct {
    const char* what;
    bool volume, inUse, openFails;
  } cases[] = {
      {"a volume", true, false, false},
      {"a signature or holder", false, true, false},
      {"exclusive open refused", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriveRecord disk = disk_;
    if (c.volume) disk.volumes.push_back(VolumeEntry{"/mnt", "/dev/sdz1", 1, "ext4", 100, "", 0});
    system_.disks[disk.devicePath].inUse = c.inUse;
    system_.disks[disk.devicePath].handle = c.openFails ? nullptr : writer_;

    CWriteWarningDialog dialog(&disk, &system_);
    EXPECT_FALSE(dialog.warningForm());
    EXPECT_EQ(QString::fromUtf8(kErrorCaption), dialog.windowTitle());
    EXPECT_EQ(QString::fromUtf8(kWriteDisabledText), dialog.messageLabel()->text());
    EXPECT_EQ(QStringLiteral("设备: ST380011A (80 GB)"), dialog.deviceLabel()->text());
    EXPECT_FALSE(dialog.confirmBox()->isEnabled());
    dialog.confirmBox()->click();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(nullptr, dialog.TakeWritingHandle());
    if (c.volume) {
      EXPECT_TRUE(test::SaveScreenshot(dialog.grab().toImage(), QStringLiteral("write_warning_error")));
    }
  }
}

}  // namespace
}  // namespace kvx
