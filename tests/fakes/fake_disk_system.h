// A machine's disks as a test lays them out.
#pragma once

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_system.h"

namespace kvx::test {

class FakeDiskSystem : public DiskSystem {
 public:
  struct Disk {
    std::shared_ptr<DiskHandle> handle;  // null: the open fails
    std::vector<VolumeInfo> volumes;
    bool inUse = false;
  };
  std::vector<std::string> paths;
  std::map<std::string, Disk> disks;
  std::map<std::string, std::pair<uint64_t, uint64_t>> space;  // root -> total, free
  bool privileged = true;
  int openError = EACCES;
  // Where the disks' run locks are taken (real flocks on the disk paths,
  // which must exist); empty: no locks.
  std::string lockDir;

  std::vector<std::string> DiskPaths() override { return paths; }
  std::shared_ptr<DiskHandle> OpenDisk(const std::string& path) override { return Open(path); }
  std::shared_ptr<DiskHandle> OpenDiskForWriting(const std::string& path) override {
    writeRefusedBy_.reset();
    auto lock = Lock(path, DiskLockMode::kExclusive);
    if (lock->refused()) {
      writeRefusedBy_ = lock->holder();
      lastError_ = EBUSY;
      return nullptr;
    }
    return HoldingLock(Open(path), std::move(lock));
  }
  std::optional<DiskLockHolder> WriteRefusedBy() const override { return writeRefusedBy_; }
  std::unique_ptr<DiskRunLock> LockDiskForReading(const std::string& path) override {
    return Lock(path, DiskLockMode::kShared);
  }
  std::vector<VolumeInfo> Volumes(const std::string& path) override {
    auto it = disks.find(path);
    return it == disks.end() ? std::vector<VolumeInfo>{} : it->second.volumes;
  }
  bool DiskInUse(const std::string& path) override {
    auto it = disks.find(path);
    return it == disks.end() || it->second.inUse;
  }
  bool VolumeSpace(const std::string& root, uint64_t& total, uint64_t& free) override {
    auto it = space.find(root);
    if (it == space.end()) return false;
    total = it->second.first;
    free = it->second.second;
    return true;
  }
  bool RescanDevice(const std::string& path) override {
    rescans.push_back(path);
    return true;
  }
  bool IsPrivileged() override { return privileged; }
  int LastError() const override { return lastError_; }

  std::vector<std::string> rescans;

 private:
  std::shared_ptr<DiskHandle> Open(const std::string& path) {
    auto it = disks.find(path);
    if (it == disks.end() || !it->second.handle) {
      lastError_ = openError;
      return nullptr;
    }
    return it->second.handle;
  }
  std::unique_ptr<DiskRunLock> Lock(const std::string& path, DiskLockMode mode) const {
    if (lockDir.empty()) return std::make_unique<DiskRunLock>();
    return std::make_unique<DiskRunLock>(lockDir, path, mode);
  }
  int lastError_ = 0;
  std::optional<DiskLockHolder> writeRefusedBy_;
};

}  // namespace kvx::test
