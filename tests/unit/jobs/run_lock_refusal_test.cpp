#include "jobs/run_lock_refusal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

TEST(DiskBusyText, NamesAsMuchOfTheHolderAsIsKnown) {
  struct Case {
    DiskLockHolder holder;
    const char* expected;
  };
  const Case cases[] = {
      {{DiskUse::kWriting, 1234, "korvexpro"},
       "另一个 Korvex 进程（PID 1234，korvexpro）正在写入此磁盘，测试无法开始。"},
      {{DiskUse::kReading, 77, "korvex"},
       "另一个 Korvex 进程（PID 77，korvex）正在读取此磁盘，测试无法开始。"},
      {{DiskUse::kWriting, 1234, ""}, "另一个 Korvex 进程（PID 1234）正在写入此磁盘，测试无法开始。"},
      {{DiskUse::kWriting, 0, ""}, "另一个 Korvex 进程正在写入此磁盘，测试无法开始。"},
      {{DiskUse::kUnknown, 0, ""}, "另一个 Korvex 进程正在使用此磁盘，测试无法开始。"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, DiskBusyText(c.holder));
}

// A reading run gets the lock unless a writer holds it; without a lock
// folder or a disk system it goes on unlocked.
TEST(LockForReadingRun, RefusesOnlyBesideAWriter) {
  if (geteuid() != 0) GTEST_SKIP() << "the lock folder must belong to root";
  test::TempTree tree;
  tree.Write("disk.img", std::string(4096, '\0'));
  const std::string disk = tree.Path("disk.img");
  test::FakeDiskSystem system;
  std::unique_ptr<DiskRunLock> lock;

  EXPECT_EQ("", LockForReadingRun(&system, disk, lock));
  ASSERT_NE(nullptr, lock);
  EXPECT_EQ(DiskRunLock::Status::kNone, lock->status());
  EXPECT_EQ("", LockForReadingRun(nullptr, disk, lock));
  EXPECT_EQ(nullptr, lock);

  system.lockDir = tree.Path("locks");
  EXPECT_EQ("", LockForReadingRun(&system, disk, lock));
  ASSERT_NE(nullptr, lock);
  EXPECT_EQ(DiskRunLock::Status::kHeld, lock->status());
  lock.reset();

  DiskRunLock writer(system.lockDir, disk, DiskLockMode::kExclusive);
  ASSERT_EQ(DiskRunLock::Status::kHeld, writer.status());
  EXPECT_EQ(DiskBusyText({DiskUse::kWriting, getpid(), program_invocation_short_name}),
            LockForReadingRun(&system, disk, lock));
  EXPECT_EQ(nullptr, lock);
}

}  // namespace
}  // namespace kvx
