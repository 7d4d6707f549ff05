#include "platform/disk_run_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/linux_disk_system.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using Status = DiskRunLock::Status;
using test::TempTree;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DiskLockFileName, NamesBlockDevicesByNumberAndImagesByInode) {
  struct Case {
    const char* name;
    mode_t type;
    dev_t rdev;
    dev_t dev;
    ino_t ino;
    const char* expected;
  };
  const Case cases[] = {
      {"loop device", S_IFBLK, makedev(7, 3), 5, 9, "disk-7-3.lock"},
      {"NVMe namespace", S_IFBLK, makedev(259, 1), 5, 9, "disk-259-1.lock"},
      {"image file", S_IFREG, 0, 2049, 12, "image-2049-12.lock"},
      {"folder", S_IFDIR, 0, 2049, 12, ""},
      {"character device", S_IFCHR, makedev(1, 3), 5, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat st {};
    st.st_mode = c.type | 0644;
    st.st_rdev = c.rdev;
    st.st_dev = c.dev;
    st.st_ino = c.ino;
    EXPECT_EQ(c.expected, DiskLockFileName(st));
  }
}

TEST(HolderRecord, ReadsBackOnlyWholeRecords) {
  DiskLockHolder holder;
  ASSERT_TRUE(ParseHolderRecord(HolderRecord(1234, "korvexpro"), holder));
  EXPECT_EQ(1234, holder.pid);
  EXPECT_EQ("korvexpro", holder.program);
  ASSERT_TRUE(ParseHolderRecord("77 my program\n", holder));
  EXPECT_EQ("my program", holder.program);
  // Half-written, foreign or empty files name nobody.
  for (const char* text : {"", "\n", "1234 korvexpro", " korvexpro\n", "12a4 korvexpro\n",
                           "0 korvexpro\n", "-5 korvexpro\n", "1234 \n", "1234 korvexpro\nmore",
                           "12345678901 korvexpro\n"}) {
    SCOPED_TRACE(text);
    DiskLockHolder none;
    EXPECT_FALSE(ParseHolderRecord(text, none));
    EXPECT_EQ(0, none.pid);
  }
}

// Only the holders of flocks on that very file count: no waiter, no POSIX,
// OFD or lease lock, no other inode or device.
TEST(ProcLocks, ListsTheFlockHoldersOfOneFile) {
  const std::string text = FileText(KVX_TEST_DATA "/proc_locks/locks");
  ASSERT_FALSE(text.empty());
  const auto holders = ParseFlockHolders(text, makedev(0xfe, 0), 10953218);
  ASSERT_EQ(2u, holders.size());
  EXPECT_EQ(4321, holders[0].pid);
  EXPECT_TRUE(holders[0].exclusive);
  EXPECT_EQ(2222, holders[1].pid);
  EXPECT_FALSE(holders[1].exclusive);
  const auto nvme = ParseFlockHolders(text, makedev(259, 2), 10953218);
  ASSERT_EQ(1u, nvme.size());
  EXPECT_EQ(5555, nvme[0].pid);
  EXPECT_TRUE(ParseFlockHolders(text, makedev(0xfe, 0), 1).empty());
}

// A second process that holds a disk's lock until the test lets it go,
// under a program name of its own in its record.
class ChildHolder {
 public:
  ChildHolder(const std::string& dir, const std::string& disk, DiskLockMode mode) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      program_invocation_short_name = const_cast<char*>(kName);
      {
        DiskRunLock lock(dir, disk, mode);
        const char status = static_cast<char>(lock.status());
        char byte = 0;
        if (write(up[1], &status, 1) != 1 || read(down[0], &byte, 1) < 0) _exit(1);
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char status = -1;
    if (read(up[0], &status, 1) == 1) status_ = static_cast<Status>(status);
    close(up[0]);
    release_ = down[1];
  }
  ~ChildHolder() { Release(); }
  // Lets the child give its lock back and end; returns when it has.
  void Release() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  std::optional<Status> status() const { return status_; }

  static constexpr const char* kName = "kvx-lock-child";

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::optional<Status> status_;
};

// The lock folder must be root's, so these run as root.
class DiskRunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the lock folder must belong to root";
    ASSERT_FALSE(tree_.root().empty());
    tree_.Write("disk.img", std::string(4096, '\0'));
  }
  std::string Disk() const { return tree_.Path("disk.img"); }
  std::string Dir() const { return tree_.Path("locks"); }
  std::string LockFile() const {
    struct stat st {};
    stat(Disk().c_str(), &st);
    return Dir() + "/" + DiskLockFileName(st);
  }

  TempTree tree_;
};

TEST_F(DiskRunLockTest, ReadersShareAndAWriterIsAloneNamingTheHolder) {
  struct Case {
    const char* name;
    DiskLockMode first;
    DiskLockMode second;
    Status expected;
    DiskUse use;
  };
  const Case cases[] = {
      {"reader beside a reader", DiskLockMode::kShared, DiskLockMode::kShared, Status::kHeld,
       DiskUse::kUnknown},
      {"writer beside a reader", DiskLockMode::kShared, DiskLockMode::kExclusive, Status::kRefused,
       DiskUse::kReading},
      {"reader beside a writer", DiskLockMode::kExclusive, DiskLockMode::kShared, Status::kRefused,
       DiskUse::kWriting},
      {"writer beside a writer", DiskLockMode::kExclusive, DiskLockMode::kExclusive,
       Status::kRefused, DiskUse::kWriting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildHolder first(Dir(), Disk(), c.first);
    ASSERT_EQ(Status::kHeld, first.status());
    DiskRunLock second(Dir(), Disk(), c.second);
    EXPECT_EQ(c.expected, second.status());
    if (c.expected != Status::kRefused) continue;
    EXPECT_EQ(c.use, second.holder().use);
    EXPECT_EQ(first.pid(), second.holder().pid);
    // A writer names itself in the file; a reader is named by its command line.
    EXPECT_EQ(c.first == DiskLockMode::kExclusive ? ChildHolder::kName
                                                   : program_invocation_short_name,
              second.holder().program);
  }
}

TEST_F(DiskRunLockTest, GoesWithItsHolderAndLeavesNoNameBehind) {
  {
    ChildHolder writer(Dir(), Disk(), DiskLockMode::kExclusive);
    ASSERT_EQ(Status::kHeld, writer.status());
    EXPECT_EQ(HolderRecord(writer.pid(), ChildHolder::kName), FileText(LockFile()));
    writer.Release();
    EXPECT_EQ("", FileText(LockFile()));
    EXPECT_EQ(Status::kHeld, DiskRunLock(Dir(), Disk(), DiskLockMode::kExclusive).status());
  }
  auto reader = std::make_unique<DiskRunLock>(Dir(), Disk(), DiskLockMode::kShared);
  ASSERT_EQ(Status::kHeld, reader->status());
  EXPECT_EQ(Status::kRefused, DiskRunLock(Dir(), Disk(), DiskLockMode::kExclusive).status());
  reader.reset();
  EXPECT_EQ(Status::kHeld, DiskRunLock(Dir(), Disk(), DiskLockMode::kExclusive).status());
}

TEST_F(DiskRunLockTest, MakesItsFolderAndFilesReadableWhateverTheUmask) {
  const mode_t saved = umask(077);
  const Status status = DiskRunLock(Dir(), Disk(), DiskLockMode::kShared).status();
  umask(saved);
  EXPECT_EQ(Status::kHeld, status);
  struct stat dir {}, file {};
  ASSERT_EQ(0, lstat(Dir().c_str(), &dir));
  ASSERT_EQ(0, lstat(LockFile().c_str(), &file));
  EXPECT_TRUE(S_ISDIR(dir.st_mode));
  EXPECT_EQ(0755u, dir.st_mode & 07777);
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(0644u, file.st_mode & 07777);
}

// A folder or file that someone else could have placed is not used: no
// lock is taken, nothing is created or changed, and the run goes on.
TEST_F(DiskRunLockTest, UnsafeFoldersAndFilesTakeNoLock) {
  struct Case {
    const char* name;
    std::function<void(const TempTree&, const std::string& lockName)> prepare;
    std::string dir;
    std::string disk;
  };
  const Case cases[] = {
      {"the folder is a symbolic link",
       [](const TempTree& t, const std::string&) {
         t.MakeDir("real");
         t.Link("linked", t.Path("real"));
       },
       "linked", "disk.img"},
      {"the folder belongs to another user",
       [](const TempTree& t, const std::string&) {
         t.MakeDir("foreign");
         ASSERT_EQ(0, chown(t.Path("foreign").c_str(), 65534, 65534));
       },
       "foreign", "disk.img"},
      {"the folder's parent is missing", [](const TempTree&, const std::string&) {},
       "missing/locks", "disk.img"},
      {"the lock file is a symbolic link",
       [](const TempTree& t, const std::string& name) {
         t.Write("real/target", "keep");
         t.Link("trap/" + name, t.Path("real/target"));
       },
       "trap", "disk.img"},
      {"the disk does not exist", [](const TempTree&, const std::string&) {}, "fresh",
       "none.img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("disk.img", std::string(4096, '\0'));
    struct stat st {};
    ASSERT_EQ(0, stat(tree.Path("disk.img").c_str(), &st));
    c.prepare(tree, DiskLockFileName(st));
    for (DiskLockMode mode : {DiskLockMode::kShared, DiskLockMode::kExclusive}) {
      DiskRunLock lock(tree.Path(c.dir), tree.Path(c.disk), mode);
      EXPECT_EQ(Status::kNone, lock.status());
      EXPECT_FALSE(lock.refused());
    }
    EXPECT_FALSE(std::filesystem::exists(tree.Path("real/" + DiskLockFileName(st))));
    EXPECT_FALSE(std::filesystem::exists(tree.Path("foreign/" + DiskLockFileName(st))));
    EXPECT_FALSE(std::filesystem::exists(tree.Path("missing")));
    EXPECT_FALSE(std::filesystem::exists(tree.Path("fresh")));
    if (std::filesystem::exists(tree.Path("real/target"))) {
      EXPECT_EQ("keep", FileText(tree.Path("real/target")));
    }
  }
}

// The disk system takes the exclusive lock with the writing handle and
// keeps it as long as the handle lives; a refusal says who refused it.
TEST_F(DiskRunLockTest, WritingHandleHoldsTheLockOfItsDisk) {
  LinuxDiskSystem system({Disk()}, "/sys", "/proc", Dir());
  auto writer = system.OpenDiskForWriting(Disk());
  ASSERT_NE(nullptr, writer);
  EXPECT_FALSE(system.WriteRefusedBy().has_value());
  auto reader = system.LockDiskForReading(Disk());
  ASSERT_TRUE(reader->refused());
  EXPECT_EQ(DiskUse::kWriting, reader->holder().use);
  EXPECT_EQ(getpid(), reader->holder().pid);
  EXPECT_EQ(program_invocation_short_name, reader->holder().program);

  writer.reset();
  reader = system.LockDiskForReading(Disk());
  ASSERT_EQ(Status::kHeld, reader->status());
  EXPECT_EQ(nullptr, system.OpenDiskForWriting(Disk()));
  EXPECT_EQ(EBUSY, system.LastError());
  ASSERT_TRUE(system.WriteRefusedBy().has_value());
  EXPECT_EQ(DiskUse::kReading, system.WriteRefusedBy()->use);
  EXPECT_EQ(getpid(), system.WriteRefusedBy()->pid);

  reader.reset();
  EXPECT_NE(nullptr, system.OpenDiskForWriting(Disk()));
  EXPECT_FALSE(system.WriteRefusedBy().has_value());
  // Another reason to refuse is no lock's.
  EXPECT_EQ(nullptr, system.OpenDiskForWriting(tree_.Path("none.img")));
  EXPECT_FALSE(system.WriteRefusedBy().has_value());
}

}  // namespace
}  // namespace kvx
