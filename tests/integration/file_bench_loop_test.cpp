// The file benchmark on a real ext4 volume over a loop device: a whole
// run, a stop, a full filesystem and too little room, each leaving the
// folder as it found it, a file already named TESTFILE.TMP included;
// and tmpfs refused.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stop_token>
#include <string>

#include "jobs/file_bench_engine.h"
#include "platform/test_file.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::LoopDevice;
using test::RunCommand;

constexpr uint64_t kMiB = 1024 * 1024;

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The sizes of the files named TESTFILE… other than TESTFILE.TMP.
std::vector<int64_t> OwnTestFileSizes(const std::string& folder) {
  std::vector<int64_t> sizes;
  for (const std::string& name : Listing(folder)) {
    if (name.rfind("TESTFILE", 0) != 0 || name == "TESTFILE.TMP") continue;
    struct stat info {};
    if (stat((folder + "/" + name).c_str(), &info) == 0) sizes.push_back(info.st_size);
  }
  return sizes;
}

class FileBenchLoopTest : public ::testing::Test {
 protected:
  // An ext4 volume without reserved blocks (root could write past a full
  // one otherwise) holding a TESTFILE.TMP of its user's.
  bool MountExt4(LoopDevice& loop) {
    if (!RunCommand("mkfs.ext4 -q -F -m 0 " + loop.device())) return false;
    folder_ = loop.Mount(loop.device());
    if (folder_.empty()) return false;
    std::ofstream(folder_ + "/TESTFILE.TMP", std::ios::binary) << userBytes_;
    before_ = Listing(folder_);
    request_.folder = folder_;
    request_.fileSizeBytes = FileBenchFileBytes(0);
    request_.minimumSeconds = 0.02;
    request_.files = &files_;
    return true;
  }

  // Runs the request; onResult hears of each measured size: k, and
  // whether it was the write.
  RunEnd Run() {
    std::stop_source stop;
    stop_ = &stop;
    RunFeed<FileBenchResult> feed(
        stop.get_token(),
        [this](const FileBenchResult& r) {
          int writes = 0, reads = 0;
          for (const FileBenchSize& size : r.sizes) {
            writes += size.writeSeconds > 0;
            reads += size.readSeconds > 0;
          }
          if (onResult) onResult(writes > reads ? writes - 1 : reads - 1, writes > reads);
        },
        std::chrono::steady_clock::duration::zero());
    RunOutcome<FileBenchResult> outcome = RunFileBench(request_, feed);
    result_ = outcome.result;
    return outcome.end;
  }

  void ExpectFolderAsFound() {
    EXPECT_EQ(Listing(folder_), before_);
    EXPECT_EQ(Contents(folder_ + "/TESTFILE.TMP"), userBytes_) << "the user's file is untouched";
  }

  const std::string userBytes_ = std::string(70000, 'u') + "not the benchmark's";
  LinuxTestFolder files_;
  FileBenchRequest request_;
  FileBenchResult result_;
  std::stop_source* stop_ = nullptr;  // the running request's
  std::string folder_;
  std::set<std::string> before_;
  std::function<void(int k, bool write)> onResult;
};

TEST_F(FileBenchLoopTest, FullRunWithA32KFile) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(MountExt4(loop));
  std::vector<std::vector<int64_t>> sizesAfterWrites;
  onResult = [&](int, bool write) {
    if (write) sizesAfterWrites.push_back(OwnTestFileSizes(folder_));
  };

  EXPECT_EQ(Run(), RunEnd::kCompleted);
  EXPECT_EQ(result_.failure, FileBenchFailure::kNone);
  for (int k = 0; k < kFileBenchSizes; ++k) {
    EXPECT_GT(WriteKBps(result_)[k], 0) << k;
    EXPECT_GT(ReadKBps(result_)[k], 0) << k;
  }
  // One file of the run's own; it stays 32 KB while the transfers cycle
  // within it, and a transfer of 64 KB or more, one a round at its start,
  // makes it exactly that long.
  ASSERT_EQ(sizesAfterWrites.size(), static_cast<size_t>(kFileBenchSizes));
  for (int k = 0; k < kFileBenchSizes; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(sizesAfterWrites[k].size(), 1u);
    EXPECT_EQ(sizesAfterWrites[k][0], std::max<int64_t>(32 * 1024, FileBenchTransferBytes(k)));
  }
  ExpectFolderAsFound();
}

TEST_F(FileBenchLoopTest, StopsLeaveTheFolderAsFound) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(MountExt4(loop));
  struct Case {
    const char* when;
    int delaySeconds;
    int stopAt;  // the write whose result asks for the stop
  };
  // Asked for when a result is passed on, a stop is seen at the next poll:
  // after the first delay step, or after the next transfer.
  for (const Case& c : {Case{"during the delay", kMaxWriteDelaySeconds, 0}, Case{"during a read", 0, 2}}) {
    SCOPED_TRACE(c.when);
    request_.delaySeconds = c.delaySeconds;
    onResult = [&](int k, bool write) {
      if (write && k == c.stopAt) stop_->request_stop();
    };
    EXPECT_EQ(Run(), RunEnd::kStopped);
    EXPECT_GT(WriteKBps(result_)[c.stopAt], 0);
    EXPECT_EQ(ReadKBps(result_)[c.stopAt], 0);
    ExpectFolderAsFound();
  }
}

TEST_F(FileBenchLoopTest, FullFilesystemFailsTheRunWithTheFileGone) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(MountExt4(loop));
  // Once the 16 KB writes are measured the volume fills up, so the first
  // 64 KB write, which grows the file, finds no room.
  const std::string filler = folder_ + "/filler";
  onResult = [&](int k, bool write) {
    if (k != 5 || !write) return;
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    struct statvfs info {};
    ASSERT_EQ(fstatvfs(fd, &info), 0);
    for (off_t size = static_cast<off_t>(info.f_bavail * info.f_frsize); size > 0; size -= 4096)
      if (posix_fallocate(fd, 0, size) == 0) break;
    close(fd);
  };
  EXPECT_EQ(Run(), RunEnd::kFailed);
  EXPECT_EQ(result_.failure, FileBenchFailure::kIo);
  EXPECT_GT(ReadKBps(result_)[5], 0);
  EXPECT_EQ(WriteKBps(result_)[7], 0);
  ASSERT_EQ(unlink(filler.c_str()), 0);
  ExpectFolderAsFound();
}

TEST_F(FileBenchLoopTest, TooLittleRoomIsRefusedBeforeAnythingIsWritten) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(MountExt4(loop));
  request_.fileSizeBytes = FileBenchFileBytes(11);  // 64 MB on a 64 MB volume
  EXPECT_EQ(Run(), RunEnd::kFailed);
  EXPECT_EQ(result_.failure, FileBenchFailure::kNoSpace);
  ExpectFolderAsFound();
}

// The test file's own guarantees: a fresh name for every file, aligned
// direct transfers, and no removal of a file that took its name since.
TEST_F(FileBenchLoopTest, TestFilesAreNewAndRemoveOnlyThemselves) {
  KVX_ATTACH_LOOP(loop, 64 * kMiB);
  ASSERT_TRUE(MountExt4(loop));
  TestFileRefusal refusal = TestFileRefusal::kFailed;
  auto first = files_.CreateExclusive(folder_, refusal);
  ASSERT_TRUE(first);
  EXPECT_EQ(refusal, TestFileRefusal::kNone);
  auto second = files_.CreateExclusive(folder_, refusal);
  ASSERT_TRUE(second);
  EXPECT_NE(first->Path(), second->Path());
  EXPECT_EQ(first->Path().rfind(folder_ + "/TESTFILE", 0), 0u) << first->Path();
  EXPECT_GE(first->Alignment(), 4096u);

  void* buffer = nullptr;
  ASSERT_EQ(posix_memalign(&buffer, first->Alignment(), 8192), 0);
  std::memset(buffer, 'k', 8192);
  EXPECT_EQ(first->WriteAt(buffer, 8192, 0), 8192);
  EXPECT_EQ(first->ReadAt(buffer, 4096, 4096), 4096);
  // O_DIRECT is in force: an unaligned buffer is refused.
  EXPECT_EQ(first->WriteAt(static_cast<char*>(buffer) + 1, 4096, 0), -1);
  free(buffer);

  // Someone moves the second file away and puts their own at its name.
  const std::string name = second->Path();
  ASSERT_EQ(rename(name.c_str(), (folder_ + "/moved").c_str()), 0);
  std::ofstream(name) << "theirs";
  first.reset();
  second.reset();
  EXPECT_EQ(Contents(name), "theirs");
  ASSERT_EQ(unlink(name.c_str()), 0);
  ASSERT_EQ(unlink((folder_ + "/moved").c_str()), 0);
  ExpectFolderAsFound();
}

// A tmpfs mounted on a fresh directory, gone with the object.
struct ScratchTmpfs {
  ScratchTmpfs() {
    char pattern[] = "/tmp/kvx-tmpfs-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    mounted = RunCommand("mount -t tmpfs -o size=16m kvxtmp " + dir);
  }
  ~ScratchTmpfs() {
    if (mounted) RunCommand("umount " + dir);
    if (!dir.empty()) rmdir(dir.c_str());
  }
  std::string dir;
  bool mounted = false;
};

TEST(FileBenchTmpfs, RefusedAsCachedWithNoFileLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  ScratchTmpfs tmpfs;
  if (!tmpfs.mounted) GTEST_SKIP() << "tmpfs could not be mounted";
  LinuxTestFolder files;
  FileBenchRequest request;
  request.folder = tmpfs.dir;
  request.fileSizeBytes = FileBenchFileBytes(0);
  request.files = &files;
  RunFeed<FileBenchResult> feed({}, {});
  const RunOutcome<FileBenchResult> outcome = RunFileBench(request, feed);
  EXPECT_EQ(outcome.end, RunEnd::kFailed);
  EXPECT_EQ(outcome.result.failure, FileBenchFailure::kNoDirectIo);
  EXPECT_EQ(Listing(tmpfs.dir), (std::set<std::string>{".", ".."}));
}

}  // namespace
}  // namespace kvx
