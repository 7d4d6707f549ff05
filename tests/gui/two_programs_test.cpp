// Two Korvex programs on one disk: while this one holds a loop device for
// a writing run (through the write-warning dialog, as the pages do), the
// unattended program's runs on it are refused with this process's name;
// while this one reads it, the dialog refuses the write naming the reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/resources.h"
#include "jobs/run_lock_refusal.h"
#include "jobs/write_warning_text.h"
#include "pages/write_warning_dialog.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/page_rig.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uint64_t kDiskBytes = 64ull << 20;

struct Outcome {
  int status = -1;
  std::string err;
};

// The program run unattended with no display, as over SSH, with settings
// of its own, in Chinese.
Outcome RunProgram(const std::string& device, const char* page, const std::string& configHome) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome));
  env.insert("LANGUAGE", "zh_CN");
  program.setProcessEnvironment(env);
  program.start(KVX_KORVEXPRO, {"--device", QString::fromStdString(device),
                                QStringLiteral("/FUNCTION:%1").arg(page), "/START", "/QUIT"});
  Outcome outcome;
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished();
    return outcome;
  }
  outcome.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  outcome.err = program.readAllStandardError().toStdString();
  return outcome;
}

class TwoProgramsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitResources(); }
  test::TempTree config_;
};

TEST_F(TwoProgramsTest, RunsOfASecondProgramAreRefusedWhileThisOneWritesTheDisk) {
  KVX_ATTACH_LOOP(blank, kDiskBytes);
  // The program's own lock folder, so that both programs meet there.
  test::LoopDisks disks({blank.device()});
  ASSERT_EQ(1, disks.table.count);
  std::shared_ptr<DiskHandle> writer;
  {
    CWriteWarningDialog dialog(&disks.table.records[0], &disks.system);
    ASSERT_TRUE(dialog.warningForm());
    writer = dialog.TakeWritingHandle();
  }
  ASSERT_NE(nullptr, writer);

  const std::string refusal =
      DiskBusyText({DiskUse::kWriting, getpid(), program_invocation_short_name});
  ASSERT_NE(std::string::npos, refusal.find("（PID " + std::to_string(getpid()) + "，kvx_gui）"));
  for (const char* page : {"BENCHMARK", "ERRORSCAN"}) {
    SCOPED_TRACE(page);
    const Outcome refused = RunProgram(blank.device(), page, config_.root());
    EXPECT_EQ(1, refused.status) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find(refusal)) << refused.err;
  }

  // The lock goes with the writing handle.
  writer.reset();
  const Outcome scanned = RunProgram(blank.device(), "ERRORSCAN", config_.root());
  EXPECT_EQ(0, scanned.status) << scanned.err;
  EXPECT_EQ(std::string::npos, scanned.err.find("另一个 Korvex 进程")) << scanned.err;
}

TEST_F(TwoProgramsTest, WriteDialogNamesTheProgramThatReadsTheDisk) {
  KVX_ATTACH_LOOP(blank, kDiskBytes);
  test::LoopDisks disks({blank.device()});
  ASSERT_EQ(1, disks.table.count);
  // A reading run elsewhere: a lock of its own, as another process's would be.
  DiskRunLock reader(kDiskLockDir, blank.device(), DiskLockMode::kShared);
  ASSERT_EQ(DiskRunLock::Status::kHeld, reader.status());

  CWriteWarningDialog dialog(&disks.table.records[0], &disks.system);
  EXPECT_FALSE(dialog.warningForm());
  EXPECT_EQ(QString::fromUtf8(kErrorCaption), dialog.windowTitle());
  EXPECT_FALSE(dialog.confirmBox()->isEnabled());
  EXPECT_EQ(nullptr, dialog.TakeWritingHandle());
  EXPECT_EQ(QString::fromStdString(
                DiskBusyText({DiskUse::kReading, getpid(), program_invocation_short_name})),
            dialog.messageLabel()->text());
  // The whole text fits the message frame.
  QLabel* message = dialog.messageLabel();
  EXPECT_LE(message->heightForWidth(message->width()), message->height());
  EXPECT_TRUE(test::SaveScreenshot(dialog.grab().toImage(), QStringLiteral("write_warning_disk_busy")));
}

}  // namespace
}  // namespace kvx
