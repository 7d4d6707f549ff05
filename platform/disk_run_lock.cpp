#include "platform/disk_run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvx {

namespace {

constexpr mode_t kDirMode = 0755;
constexpr mode_t kFileMode = 0644;

// The lock folder, opened without following a link; -1 where it cannot be
// used. Only a folder of root's keeps other users from planting the files.
int OpenLockDir(const std::string& dir) {
  const bool made = mkdir(dir.c_str(), kDirMode) == 0;
  if (!made && errno != EEXIST) return -1;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // The umask must not narrow a folder that other programs read.
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 ||
      (made && fchmod(fd, kDirMode) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The base name of the program a process runs (its first argument).
std::string ProgramOf(pid_t pid) {
  const std::string arguments = TextOf("/proc/" + std::to_string(pid) + "/cmdline");
  return std::filesystem::path(arguments.substr(0, arguments.find('\0'))).filename().string();
}

bool WriteRecord(int fd, const std::string& record) {
  return ftruncate(fd, 0) == 0 &&
         pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size());
}

bool ClearRecord(int fd) { return ftruncate(fd, 0) == 0; }

// Who holds the lock file fd that refused a lock of the wanted mode: the
// kernel's list of flocks names the process, its own record (or its
// command line) the program.
DiskLockHolder FindHolder(int fd, DiskLockMode wanted) {
  char buffer[256];
  const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
  DiskLockHolder record;
  const bool recorded = n > 0 && ParseHolderRecord(std::string(buffer, n), record);

  struct stat st {};
  std::vector<FlockEntry> holders;
  if (fstat(fd, &st) == 0) holders = ParseFlockHolders(TextOf("/proc/locks"), st.st_dev, st.st_ino);
  auto it = std::find_if(holders.begin(), holders.end(), [](const FlockEntry& e) { return e.exclusive; });
  if (it == holders.end()) it = holders.begin();

  DiskLockHolder holder;
  if (it != holders.end()) {
    holder.use = it->exclusive ? DiskUse::kWriting : DiskUse::kReading;
    holder.pid = it->pid;
    holder.program = recorded && record.pid == it->pid ? record.program : ProgramOf(it->pid);
    return holder;
  }
  // A holder the list does not show (another pid namespace): only a writer
  // refuses a reader, and a writer names itself in the file.
  if (wanted == DiskLockMode::kExclusive) return holder;
  if (recorded) holder = record;
  holder.use = DiskUse::kWriting;
  return holder;
}

}  // namespace

DiskRunLock::DiskRunLock(const std::string& lockDir, const std::string& diskPath,
                         DiskLockMode mode) {
  struct stat disk {};
  if (stat(diskPath.c_str(), &disk) != 0) return;
  const std::string name = DiskLockFileName(disk);
  if (name.empty()) return;
  const int dir = OpenLockDir(lockDir);
  if (dir < 0) return;
  const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  close(dir);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ((st.st_mode & 07777) != kFileMode && fchmod(fd, kFileMode) != 0)) {
    close(fd);
    return;
  }
  Take(fd, mode);
}

void DiskRunLock::Take(int fd, DiskLockMode mode) {
  exclusive_ = mode == DiskLockMode::kExclusive;
  if (flock(fd, (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
    fd_ = fd;
    status_ = Status::kHeld;
    // A record that cannot be written leaves the naming to /proc/locks.
    if (exclusive_) WriteRecord(fd, HolderRecord(getpid(), program_invocation_short_name));
    return;
  }
  if (errno == EWOULDBLOCK) {
    status_ = Status::kRefused;
    holder_ = FindHolder(fd, mode);
  }
  close(fd);
}

DiskRunLock::~DiskRunLock() {
  if (fd_ < 0) return;
  // No one may read a finished writer's name as that of a running one.
  if (exclusive_) ClearRecord(fd_);
  close(fd_);
}

std::string DiskLockFileName(const struct stat& disk) {
  if (S_ISBLK(disk.st_mode)) {
    return "disk-" + std::to_string(major(disk.st_rdev)) + "-" +
           std::to_string(minor(disk.st_rdev)) + ".lock";
  }
  if (S_ISREG(disk.st_mode)) {
    return "image-" + std::to_string(disk.st_dev) + "-" + std::to_string(disk.st_ino) + ".lock";
  }
  return {};
}

std::string HolderRecord(pid_t pid, const std::string& program) {
  return std::to_string(pid) + " " + program + "\n";
}

bool ParseHolderRecord(const std::string& text, DiskLockHolder& holder) {
  const size_t space = text.find(' ');
  const size_t end = text.find('\n');
  if (space == 0 || space == std::string::npos || end == std::string::npos || end <= space + 1 ||
      end + 1 != text.size()) {
    return false;
  }
  const std::string digits = text.substr(0, space);
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(digits));
  if (pid <= 0) return false;
  holder.pid = pid;
  holder.program = text.substr(space + 1, end - space - 1);
  return true;
}

std::vector<FlockEntry> ParseFlockHolders(const std::string& procLocks, dev_t device,
                                          ino_t inode) {
  std::vector<FlockEntry> holders;
  std::istringstream lines(procLocks);
  std::string line;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's line
    // has "->" after the number.
    std::istringstream fields(line);
    std::string number, kind, advice, type, file;
    long pid = 0;
    if (!(fields >> number >> kind >> advice >> type >> pid >> file) || kind != "FLOCK") continue;
    if (type != "READ" && type != "WRITE") continue;
    unsigned fileMajor = 0, fileMinor = 0;
    unsigned long fileInode = 0;
    char tail = 0;
    if (std::sscanf(file.c_str(), "%x:%x:%lu%c", &fileMajor, &fileMinor, &fileInode, &tail) != 3)
      continue;
    if (fileMajor != major(device) || fileMinor != minor(device) || fileInode != inode || pid <= 0)
      continue;
    holders.push_back({static_cast<pid_t>(pid), type == "WRITE"});
  }
  return holders;
}

std::shared_ptr<DiskHandle> HoldingLock(std::shared_ptr<DiskHandle> handle,
                                        std::unique_ptr<DiskRunLock> lock) {
  if (!handle) return nullptr;
  // Members go in reverse order: the handle is closed before the lock is given back.
  struct Both {
    std::unique_ptr<DiskRunLock> lock;
    std::shared_ptr<DiskHandle> handle;
  };
  auto both = std::make_shared<Both>(Both{std::move(lock), std::move(handle)});
  DiskHandle* raw = both->handle.get();
  return std::shared_ptr<DiskHandle>(std::move(both), raw);
}

}  // namespace kvx
