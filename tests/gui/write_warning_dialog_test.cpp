#include "pages/write_warning_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/resources.h"
#include "disk/disk_enumeration.h"
#include "jobs/run_lock_refusal.h"
#include "jobs/write_warning_text.h"
#include "platform/linux_disk_handle.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::FakeDiskSystem;
using test::LoopDevice;
using test::RunCommand;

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

// A disk that another Korvex process runs a test on gets the error form
// naming that process; a later refusal for another reason does not.
TEST_F(WriteWarningDialogTest, DiskAnotherProgramTestsIsRefusedWithItsName) {
  if (geteuid() != 0) GTEST_SKIP() << "the lock folder must belong to root";
  test::TempTree tree;
  tree.Write("disk.img", "");
  const std::string image = tree.Path("disk.img");
  disk_.devicePath = image;
  system_.disks[image].handle = writer_;
  system_.lockDir = tree.Path("locks");
  {
    DiskRunLock reader(system_.lockDir, image, DiskLockMode::kShared);
    ASSERT_EQ(DiskRunLock::Status::kHeld, reader.status());
    CWriteWarningDialog dialog(&disk_, &system_);
    EXPECT_FALSE(dialog.warningForm());
    EXPECT_EQ(nullptr, dialog.TakeWritingHandle());
    EXPECT_EQ(QString::fromStdString(
                  DiskBusyText({DiskUse::kReading, getpid(), program_invocation_short_name})),
              dialog.messageLabel()->text());
  }
  system_.disks[image].inUse = true;
  CWriteWarningDialog dialog(&disk_, &system_);
  EXPECT_FALSE(dialog.warningForm());
  EXPECT_EQ(QString::fromUtf8(kWriteDisabledText), dialog.messageLabel()->text());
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

// What a row of the table below leaves around its loop device: the disk
// to name, and what holds it for as long as the row runs.
struct Scene {
  bool nameImage = false;  // name the image file instead of the device
  std::string sysRoot = "/sys";
  test::TempTree sys;
  std::shared_ptr<DiskHandle> deviceHolder;
  int imageLock = -1;
  ~Scene() {
    if (imageLock >= 0) close(imageLock);
  }
};

bool Mkfs(LoopDevice& loop) { return RunCommand("mkfs.ext4 -q -F " + loop.device()); }

// This kernel has no device mapper, so dm-0 stacked on the device is a
// sysfs tree in which the device's number leads to a holder.
bool FakeHolder(LoopDevice& loop, Scene& scene) {
  struct stat st {};
  if (stat(loop.device().c_str(), &st) != 0) return false;
  const std::string name = loop.device().substr(5);
  const std::string number =
      std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  scene.sys.Link("dev/block/" + number, "../../block/" + name);
  scene.sys.Write("block/" + name + "/dev", number + "\n");
  scene.sys.Write("block/dm-0/dev", "254:0\n");
  scene.sys.Link("block/" + name + "/holders/dm-0", "../../dm-0");
  scene.sysRoot = scene.sys.root();
  return true;
}

bool LockImage(LoopDevice& loop, Scene& scene) {
  scene.nameImage = true;
  loop.Detach();
  scene.imageLock = open(loop.image().c_str(), O_RDWR | O_CLOEXEC);
  return scene.imageLock >= 0 && flock(scene.imageLock, LOCK_EX | LOCK_NB) == 0;
}

// The dialog on real loop devices and images: only a disk that nothing
// lives on and nothing holds gets the warning form and a writing handle.
TEST(WriteWarningOnLoopDevices, OnlyAFreeBlankDiskMayBeWritten) {
  InitResources();
  const struct {
    const char* what;
    bool (*prepare)(LoopDevice& loop, Scene& scene);
    bool allowed;
  } cases[] = {
      {"blank device", [](LoopDevice&, Scene&) { return true; }, true},
      {"blank image, detached",
       [](LoopDevice& loop, Scene& scene) {
         scene.nameImage = true;
         loop.Detach();
         return true;
       },
       true},
      {"partition table with a partition",
       [](LoopDevice& loop, Scene&) { return loop.Partition("label: gpt\nsize=4MiB\n"); }, false},
      {"empty partition table",
       [](LoopDevice& loop, Scene&) {
         return RunCommand("echo 'label: gpt' | sfdisk --quiet --no-reread --no-tell-kernel " +
                           loop.device());
       },
       false},
      {"filesystem on the whole device", [](LoopDevice& loop, Scene&) { return Mkfs(loop); },
       false},
      {"whole device mounted",
       [](LoopDevice& loop, Scene&) { return Mkfs(loop) && !loop.Mount(loop.device()).empty(); },
       false},
      {"partition mounted",
       [](LoopDevice& loop, Scene&) {
         return loop.MakeDataAndFatVolumes("label: gpt\nsize=8MiB\nsize=8MiB\n") &&
                !loop.Mount(loop.PartitionPath(1)).empty();
       },
       false},
      {"swap signature",
       [](LoopDevice& loop, Scene&) { return RunCommand("mkswap " + loop.device()); }, false},
      {"held by a stacked device", FakeHolder, false},
      {"backing a loop device with a mounted filesystem",
       [](LoopDevice& loop, Scene&) {
         const std::string over = loop.AttachOver(1024 * 1024);
         return !over.empty() && RunCommand("mkfs.ext4 -q -F " + over) &&
                !loop.Mount(over).empty();
       },
       false},
      {"image attached to a loop device",
       [](LoopDevice&, Scene& scene) {
         scene.nameImage = true;
         return true;
       },
       false},
      {"image whose loop device another program holds exclusively",
       [](LoopDevice& loop, Scene& scene) {
         scene.nameImage = true;
         scene.deviceHolder = OpenBlockDevice(loop.device(), true);
         return scene.deviceHolder != nullptr;
       },
       false},
      {"image another writer has locked", LockImage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KVX_ATTACH_LOOP(loop, 32 * 1024 * 1024);
    Scene scene;
    ASSERT_TRUE(c.prepare(loop, scene));
    const std::string disk = scene.nameImage ? loop.image() : loop.device();
    LinuxDiskSystem system({disk}, scene.sysRoot);
    DiskTable table;
    EnumerateDisks(system, table);
    ASSERT_EQ(1, table.count);

    CWriteWarningDialog dialog(&table.records[0], &system);
    EXPECT_EQ(c.allowed, dialog.warningForm());
    EXPECT_EQ(QString::fromUtf8(c.allowed ? kWarningCaption : kErrorCaption),
              dialog.windowTitle());
    EXPECT_EQ(c.allowed, dialog.confirmBox()->isEnabled());
    EXPECT_EQ(c.allowed, dialog.TakeWritingHandle() != nullptr);
  }
}

}  // namespace
}  // namespace kvx
