// The machine's disks through sysfs, /proc and libblkid, or just the
// devices and image files named on the command line.
#pragma once

#include <string>
#include <vector>

#include "platform/disk_system.h"
#include "platform/mountinfo.h"
#include "platform/sysfs_block.h"

namespace kvx {

class LinuxDiskSystem : public DiskSystem {
 public:
  // With explicitDevices, exactly those paths are the disks. The roots are
  // where sysfs and /proc are read (tests pass fixture trees); lockDir is
  // where the disks' run locks are taken.
  explicit LinuxDiskSystem(std::vector<std::string> explicitDevices = {},
                           std::string sysRoot = "/sys", std::string procRoot = "/proc",
                           std::string lockDir = kDiskLockDir);

  std::vector<std::string> DiskPaths() override;
  std::shared_ptr<DiskHandle> OpenDisk(const std::string& path) override;
  std::shared_ptr<DiskHandle> OpenDiskForWriting(const std::string& path) override;
  std::optional<DiskLockHolder> WriteRefusedBy() const override { return writeRefusedBy_; }
  std::unique_ptr<DiskRunLock> LockDiskForReading(const std::string& path) override;
  std::vector<VolumeInfo> Volumes(const std::string& diskPath) override;
  // An image file is also in use while a loop device is attached to it.
  bool DiskInUse(const std::string& diskPath) override;
  bool VolumeSpace(const std::string& root, uint64_t& totalBytes, uint64_t& freeBytes) override;
  bool RescanDevice(const std::string& diskPath) override;
  // An image file is kImage; a block device as sysfs places it.
  BusLink Link(const std::string& diskPath) override;
  DiskOrigin Origin(const std::string& diskPath) override;
  bool IsPrivileged() override;
  int LastError() const override { return lastError_; }

 private:
  std::vector<MountEntry> Mounts() const;
  std::vector<std::string> SwapNames() const;
  std::vector<VolumeInfo> DeviceVolumes(const std::string& diskPath,
                                        const SysfsBlockDevice& disk) const;
  std::vector<VolumeInfo> ImageVolumes(const std::string& path, uint64_t sizeBytes) const;

  std::vector<std::string> explicitDevices_;
  SysfsBlockTree sysfs_;
  std::string procRoot_;
  std::string lockDir_;
  int lastError_ = 0;
  std::optional<DiskLockHolder> writeRefusedBy_;
};

}  // namespace kvx
