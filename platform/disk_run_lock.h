// The lock that keeps the test runs of two Korvex processes on one disk
// apart: shared while a run reads the disk, exclusive while one writes it.
// It is a flock on one file per device in a folder owned by root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/disk_handle.h"

namespace kvx {

// Where the program keeps its lock files.
inline constexpr const char* kDiskLockDir = "/run/korvex";

enum class DiskLockMode { kShared, kExclusive };

// What the process that keeps a lock from being taken does with the disk.
enum class DiskUse { kUnknown, kReading, kWriting };

// The process whose run refused a lock.
struct DiskLockHolder {
  DiskUse use = DiskUse::kUnknown;
  pid_t pid = 0;         // 0: not known
  std::string program;   // its program's name; empty when not known
};

class DiskRunLock {
 public:
  enum class Status {
    kHeld,     // this object holds the lock
    kRefused,  // another run holds it (holder())
    kNone,     // no lock can be used here (no safe folder, not root): nothing is held
  };

  // Holds nothing.
  DiskRunLock() = default;
  // Tries once, without waiting, to take the lock of the disk at diskPath
  // (a block device or an image file) in lockDir, creating the folder
  // (0755) where it is missing. A folder that is a symbolic link or not
  // owned by root is not used.
  DiskRunLock(const std::string& lockDir, const std::string& diskPath, DiskLockMode mode);
  // Gives the lock back (an exclusive holder first clears its record).
  ~DiskRunLock();
  DiskRunLock(const DiskRunLock&) = delete;
  DiskRunLock& operator=(const DiskRunLock&) = delete;

  Status status() const { return status_; }
  bool refused() const { return status_ == Status::kRefused; }
  // Who holds the lock when it was refused.
  const DiskLockHolder& holder() const { return holder_; }

 private:
  void Take(int fd, DiskLockMode mode);

  int fd_ = -1;
  Status status_ = Status::kNone;
  bool exclusive_ = false;
  DiskLockHolder holder_;
};

// The lock file's name for a disk as stat() describes it:
// disk-<major>-<minor>.lock for a block device, image-<st_dev>-<st_ino>.lock
// for an image file, empty for anything else.
std::string DiskLockFileName(const struct stat& disk);

// The line an exclusive holder writes into the lock file to name itself,
// and its reading: false unless the text is such a line.
std::string HolderRecord(pid_t pid, const std::string& program);
bool ParseHolderRecord(const std::string& text, DiskLockHolder& holder);

// The flocks /proc/locks lists on the file device:inode (the file's
// st_dev and st_ino), holders only, in the listed order.
struct FlockEntry {
  pid_t pid = 0;
  bool exclusive = false;
};
std::vector<FlockEntry> ParseFlockHolders(const std::string& procLocks, dev_t device,
                                          ino_t inode);

// The handle, holding lock until the handle is closed; the handle goes
// first.
std::shared_ptr<DiskHandle> HoldingLock(std::shared_ptr<DiskHandle> handle,
                                        std::unique_ptr<DiskRunLock> lock);

}  // namespace kvx
