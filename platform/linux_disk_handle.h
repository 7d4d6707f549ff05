// A disk (block device or image file) opened through one file descriptor.
#pragma once

#include <memory>
#include <string>

#include "platform/disk_handle.h"

namespace kvx {

class LinuxDiskHandle : public DiskHandle {
 public:
  // Takes ownership of fd; sysRoot is where QueryProperties looks the
  // device up.
  LinuxDiskHandle(int fd, std::string path, std::string sysRoot = "/sys");
  ~LinuxDiskHandle() override;
  LinuxDiskHandle(const LinuxDiskHandle&) = delete;
  LinuxDiskHandle& operator=(const LinuxDiskHandle&) = delete;

  const std::string& Path() const override { return path_; }
  int64_t Seek(int64_t offset) override;
  int64_t Read(void* buffer, size_t length) override;
  int64_t Write(const void* buffer, size_t length) override;
  bool Flush() override;
  // An io_uring on the descriptor; one at a time where the kernel has none.
  std::unique_ptr<IoQueue> OpenQueue(unsigned depth) override;
  bool AcceptsScsiCommands() override;
  bool ScsiCommand(ScsiRequest& request) override;
  bool NvmeAdmin(NvmeAdminRead command, void* data, size_t length) override;
  bool NvmeDeviceSelfTest(uint8_t code) override;
  bool QueryProperties(DeviceProperties& out) override;
  // A block device while sysfs lists its number; a file while it can be
  // looked at (a FUSE file whose server exited cannot).
  bool Attached() override;
  int LastError() const override { return lastError_; }

 private:
  // Keeps errno; returns false.
  bool Fail();
  // Whether fd is an NVMe namespace (ENOTTY in lastError_ when not).
  bool IsNvmeNamespace();

  int fd_;
  std::string path_;
  std::string sysRoot_;
  int lastError_ = 0;
};

// Opens a disk for reading and commands, or exclusively for writing (the
// kernel refuses that while anything on a block device is mounted or
// held; an image file is locked with flock while the handle lives, and
// one that another writer has locked is refused with EBUSY). Uncached
// I/O; an image file on a filesystem without it (tmpfs) is opened cached.
// nullptr on failure, with errno in *error.
std::shared_ptr<DiskHandle> OpenBlockDevice(const std::string& path, bool forWriting,
                                            int* error = nullptr,
                                            const std::string& sysRoot = "/sys");

}  // namespace kvx
