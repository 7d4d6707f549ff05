#include "platform/test_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

namespace kvx {

namespace {

constexpr size_t kMinimumAlignment = 4096;
constexpr int kNameAttempts = 64;

// A file this process created; it is removed by name only while that name
// still leads to the same inode, so a file put there since stays.
class LinuxTestFile : public TestFile {
 public:
  LinuxTestFile(int folderFd, std::string name, std::string path, int fd)
      : folderFd_(folderFd), name_(std::move(name)), path_(std::move(path)), fd_(fd) {
    struct stat made {};
    if (fstat(fd_, &made) == 0) {
      device_ = made.st_dev;
      inode_ = made.st_ino;
    }
  }

  ~LinuxTestFile() override {
    const int savedErrno = errno;
    close(fd_);
    struct stat now {};
    if (fstatat(folderFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device_ &&
        now.st_ino == inode_)
      unlinkat(folderFd_, name_.c_str(), 0);
    close(folderFd_);
    errno = savedErrno;
  }

  // Reopens the file unbuffered and write-through; the refusal when the
  // filesystem will not.
  TestFileRefusal OpenDirect(bool sync) {
    const int fd = openat(folderFd_, name_.c_str(),
                          O_RDWR | O_DIRECT | (sync ? O_DSYNC : 0) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == EINVAL ? TestFileRefusal::kNoDirectIo : TestFileRefusal::kFailed;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_dev != device_ || opened.st_ino != inode_) {
      close(fd);
      errno = EEXIST;
      return TestFileRefusal::kFailed;
    }
    close(fd_);
    fd_ = fd;
    alignment_ = DirectIoAlignment(fd_);
    return TestFileRefusal::kNone;
  }

  int64_t WriteAt(const void* buffer, size_t length, int64_t offset) override {
    return pwrite(fd_, buffer, length, offset);
  }
  int64_t ReadAt(void* buffer, size_t length, int64_t offset) override {
    return pread(fd_, buffer, length, offset);
  }
  size_t Alignment() const override { return alignment_; }
  std::unique_ptr<IoQueue> OpenQueue(unsigned depth) override { return OpenUringQueue(fd_, depth); }
  const std::string& Path() const override { return path_; }

 private:
  // 4096 bytes, or what the filesystem says its direct I/O needs where that is more.
  static size_t DirectIoAlignment(int fd) {
    size_t alignment = kMinimumAlignment;
    struct statx info {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &info) == 0 && (info.stx_mask & STATX_DIOALIGN))
      alignment = std::max<size_t>({alignment, info.stx_dio_mem_align, info.stx_dio_offset_align});
    return alignment;
  }

  int folderFd_;
  std::string name_;
  std::string path_;
  int fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  size_t alignment_ = kMinimumAlignment;
};

// A filesystem in memory keeps every page it is given: it would measure
// the memory, not a disk.
bool InMemory(int fd) {
  struct statfs info {};
  return fstatfs(fd, &info) == 0 && (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

std::string FileName(std::mt19937& random) {
  char name[32];
  std::snprintf(name, sizeof name, "TESTFILE-%08X.TMP", static_cast<unsigned>(random()));
  return name;
}

}  // namespace

int64_t LinuxTestFolder::FreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::unique_ptr<TestFile> LinuxTestFolder::CreateExclusive(const std::string& folder,
                                                           TestFileRefusal& refusal) {
  return Create(folder, refusal, true);
}

std::unique_ptr<TestFile> LinuxTestFolder::CreateUnsynced(const std::string& folder,
                                                          TestFileRefusal& refusal) {
  return Create(folder, refusal, false);
}

std::unique_ptr<TestFile> LinuxTestFolder::Create(const std::string& folder,
                                                  TestFileRefusal& refusal, bool sync) {
  refusal = TestFileRefusal::kFailed;
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return nullptr;
  if (InMemory(folderFd)) {
    close(folderFd);
    refusal = TestFileRefusal::kNoDirectIo;
    return nullptr;
  }
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = FileName(random);
    const int fd = openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    const std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
    auto file = std::make_unique<LinuxTestFile>(folderFd, name, path, fd);
    refusal = file->OpenDirect(sync);
    if (refusal != TestFileRefusal::kNone) return nullptr;  // the file goes with it
    return file;
  }
  const int savedErrno = errno;
  close(folderFd);
  errno = savedErrno;
  return nullptr;
}

}  // namespace kvx
