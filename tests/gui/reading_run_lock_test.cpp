// The pages' reading runs take the disk's run lock: refused, as a failed
// run, while another Korvex process writes the disk, and given back once
// the run's workers are gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPushButton>

#include <functional>
#include <memory>

#include "jobs/run_lock_refusal.h"
#include "pages/aam_page.h"
#include "pages/benchmark_page.h"
#include "pages/error_scan_page.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/main_window_stand_in.h"

namespace kvx {
namespace {

using Status = DiskRunLock::Status;

// 64 sectors, four 8 KB blocks, per benchmark sample.
constexpr uint64_t kSectors = 200 * 64;

struct PageCase {
  const char* name;
  std::function<std::unique_ptr<CDiskPage>(ShellState&)> make;
  // The button that starts the page's reading run.
  std::function<QPushButton*(CDiskPage&)> start;
};

template <typename Page>
PageCase Case(const char* name, QPushButton* (Page::*start)() const, uint32_t resizeBit) {
  return {name,
          [resizeBit](ShellState& shell) { return std::make_unique<Page>(shell, resizeBit); },
          [start](CDiskPage& page) { return (static_cast<Page&>(page).*start)(); }};
}

TEST(ReadingRunLock, RefusedBesideAWriterAndGivenBackAfterTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "the lock folder must belong to root";
  test::TempTree tree;
  tree.Write("disk.img", "");
  const std::string image = tree.Path("disk.img");
  const std::string lockDir = tree.Path("locks");

  const PageCase cases[] = {
      Case<CBenchmark>("benchmark", &CBenchmark::startButton, kResizeBenchmark),
      Case<CErrorScan>("error scan", &CErrorScan::startButton, kResizeErrorScan),
      Case<CTools>("AAM test", &CTools::testButton, 0),
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto disk = std::make_shared<test::FakeDisk>(1, 512, image);
    disk->SetSparseSize(kSectors);
    DriveRecord record;
    record.handle = disk;
    record.devicePath = image;
    record.model = "FAKE DISK";
    record.sectorCount = kSectors;
    record.bytesPerSector = 512;
    test::FakeDiskSystem system;
    system.lockDir = lockDir;
    AppSettings settings;
    settings.testTime = 0.125;
    settings.blockSize = 16;
    test::MainWindowStandIn window;
    ShellState shell;
    shell.system = &system;
    std::unique_ptr<CDiskPage> page = c.make(shell);
    page->HandDisk(&record, &settings);
    QPushButton* start = c.start(*page);
    shell.exclusiveStarts.Assign({start, window.otherStart(0), window.otherStart(1)});

    auto writer = std::make_unique<DiskRunLock>(lockDir, image, DiskLockMode::kExclusive);
    ASSERT_EQ(Status::kHeld, writer->status());
    testing::internal::CaptureStderr();
    start->click();
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStderr().find(DiskBusyText(
                  {DiskUse::kWriting, getpid(), program_invocation_short_name})));
    EXPECT_TRUE(page->LastRunFailed());
    EXPECT_TRUE(window.Released());
    EXPECT_TRUE(disk->transfers().empty());

    writer.reset();
    start->click();
    EXPECT_TRUE(window.Held());
    EXPECT_TRUE(test::WaitUntil([&] {
      return window.Released() &&
             DiskRunLock(lockDir, image, DiskLockMode::kExclusive).status() == Status::kHeld;
    }, 10000));
    EXPECT_FALSE(page->LastRunFailed());
    EXPECT_FALSE(disk->transfers().empty());
  }
}

}  // namespace
}  // namespace kvx
