#include "platform/linux_disk_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/block_device_names.h"
#include "platform/guarded_writer.h"
#include "platform/linux_disk_handle.h"
#include "platform/volume_probe.h"

namespace kvx {

namespace {

void ApplySignature(const VolumeSignature& signature, VolumeInfo& volume) {
  volume.type = signature.type;
  volume.label = signature.label;
  volume.uuid = signature.uuid;
}

}  // namespace

LinuxDiskSystem::LinuxDiskSystem(std::vector<std::string> explicitDevices, std::string sysRoot,
                                 std::string procRoot, std::string lockDir)
    : explicitDevices_(std::move(explicitDevices)),
      sysfs_(std::move(sysRoot)),
      procRoot_(std::move(procRoot)),
      lockDir_(std::move(lockDir)) {}

std::vector<std::string> LinuxDiskSystem::DiskPaths() {
  if (!explicitDevices_.empty()) return explicitDevices_;
  std::vector<std::string> paths;
  for (const std::string& name : WholeDisksInOrder(sysfs_.BlockNames())) {
    paths.push_back("/dev/" + name);
  }
  return paths;
}

std::shared_ptr<DiskHandle> LinuxDiskSystem::OpenDisk(const std::string& path) {
  return OpenBlockDevice(path, false, &lastError_, sysfs_.root());
}

std::shared_ptr<DiskHandle> LinuxDiskSystem::OpenDiskForWriting(const std::string& path) {
  writeRefusedBy_.reset();
  // The lock before the open: another Korvex writer's exclusive open
  // would refuse ours without saying who it is.
  auto lock = std::make_unique<DiskRunLock>(lockDir_, path, DiskLockMode::kExclusive);
  if (lock->refused()) {
    writeRefusedBy_ = lock->holder();
    lastError_ = EBUSY;
    return nullptr;
  }
  std::shared_ptr<DiskHandle> device = OpenBlockDevice(path, true, &lastError_, sysfs_.root());
  if (!device) return nullptr;
  // What was attached or mounted between the warning and the first write
  // is seen there; the copy of this system outlives any page's use of it.
  auto guarded = std::make_shared<GuardedWriter>(
      std::move(device), [system = *this, path]() mutable { return system.DiskInUse(path); });
  return HoldingLock(std::move(guarded), std::move(lock));
}

std::unique_ptr<DiskRunLock> LinuxDiskSystem::LockDiskForReading(const std::string& path) {
  return std::make_unique<DiskRunLock>(lockDir_, path, DiskLockMode::kShared);
}

std::vector<MountEntry> LinuxDiskSystem::Mounts() const {
  return ReadMountInfo(procRoot_ + "/self/mountinfo");
}

std::vector<std::string> LinuxDiskSystem::SwapNames() const {
  std::string text;
  ReadTrimmedText(procRoot_ + "/swaps", text);
  return ParseSwaps(text);
}

std::vector<VolumeInfo> LinuxDiskSystem::Volumes(const std::string& diskPath) {
  struct stat st {};
  if (stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    return ImageVolumes(diskPath, static_cast<uint64_t>(st.st_size));
  }
  SysfsBlockDevice disk;
  if (!sysfs_.Find(diskPath, disk)) return {};
  return DeviceVolumes(diskPath, disk);
}

std::vector<VolumeInfo> LinuxDiskSystem::DeviceVolumes(const std::string& diskPath,
                                                       const SysfsBlockDevice& disk) const {
  const std::vector<MountEntry> mounts = Mounts();
  auto volumeOf = [&](const SysfsBlockDevice& device, const std::string& path) {
    VolumeInfo volume;
    volume.devicePath = path;
    volume.partitionNumber = device.partitionNumber;
    volume.sizeBytes = device.sizeBytes;
    volume.mountPoint = MountPointOf(mounts, device.major, device.minor, path);
    VolumeSignature signature;
    if (ProbeSignature(path, signature)) ApplySignature(signature, volume);
    return volume;
  };

  std::vector<VolumeInfo> volumes;
  std::vector<SysfsBlockDevice> bases = sysfs_.Partitions(disk);
  for (const SysfsBlockDevice& partition : bases) {
    volumes.push_back(volumeOf(partition, partition.DevicePath()));
  }
  if (bases.empty()) {
    VolumeInfo whole = volumeOf(disk, diskPath);
    if (!whole.type.empty()) volumes.push_back(std::move(whole));
  }
  bases.insert(bases.begin(), disk);
  for (const SysfsBlockDevice& holder : sysfs_.Holders(bases)) {
    VolumeInfo stacked = volumeOf(holder, holder.DevicePath());
    stacked.partitionNumber = 0;
    volumes.push_back(std::move(stacked));
  }
  return volumes;
}

std::vector<VolumeInfo> LinuxDiskSystem::ImageVolumes(const std::string& path,
                                                      uint64_t sizeBytes) const {
  std::vector<VolumeInfo> volumes;
  VolumeSignature signature;
  const std::vector<TablePartition> table = ReadPartitionTable(path);
  if (table.empty()) {
    if (!ProbeSignature(path, signature)) return volumes;
    VolumeInfo whole;
    whole.devicePath = path;
    whole.sizeBytes = sizeBytes;
    ApplySignature(signature, whole);
    volumes.push_back(std::move(whole));
    return volumes;
  }
  // Partitions of an image have no device node; they are named by the image.
  for (const TablePartition& entry : table) {
    VolumeInfo volume;
    volume.devicePath = path;
    volume.partitionNumber = entry.number;
    volume.sizeBytes = entry.sizeBytes;
    if (ProbeSignature(path, signature, entry.offsetBytes, entry.sizeBytes)) {
      ApplySignature(signature, volume);
    }
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

bool LinuxDiskSystem::DiskInUse(const std::string& diskPath) {
  struct stat st {};
  const bool found = stat(diskPath.c_str(), &st) == 0;
  // Whoever holds a loop device over an image or a disk writes to it, and
  // the exclusive open cannot tell: a loop device is no holder.
  if (found && S_ISREG(st.st_mode)) return HasAnySignature(diskPath) || sysfs_.BacksLoopDevice(st);
  // Whatever cannot be looked at counts as in use.
  SysfsBlockDevice disk;
  if (!sysfs_.Find(diskPath, disk)) return true;
  if (!sysfs_.Partitions(disk).empty() || !sysfs_.Holders({disk}).empty()) return true;
  if (found && sysfs_.BacksLoopDevice(st)) return true;
  if (HasAnySignature(diskPath)) return true;
  // Without partitions or holders only the disk itself can be mounted or swapped on.
  const std::vector<MountEntry> mounts = Mounts();
  if (std::any_of(mounts.begin(), mounts.end(), [&](const MountEntry& m) {
        return m.major == disk.major && m.minor == disk.minor;
      })) {
    return true;
  }
  const dev_t number = makedev(disk.major, disk.minor);
  for (const std::string& name : SwapNames()) {
    struct stat swap {};
    if (stat(name.c_str(), &swap) == 0 && S_ISBLK(swap.st_mode) && swap.st_rdev == number) {
      return true;
    }
  }
  return false;
}

bool LinuxDiskSystem::VolumeSpace(const std::string& root, uint64_t& totalBytes,
                                  uint64_t& freeBytes) {
  struct statvfs vfs {};
  if (statvfs(root.c_str(), &vfs) != 0) return false;
  totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return true;
}

bool LinuxDiskSystem::RescanDevice(const std::string& diskPath) {
  SysfsBlockDevice disk;
  if (!sysfs_.Find(diskPath, disk)) return false;
  const int fd = open((disk.dir + "/device/rescan").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, "1", 1) == 1;
  return close(fd) == 0 && written;
}

BusLink LinuxDiskSystem::Link(const std::string& diskPath) {
  struct stat st {};
  BusLink image;
  image.kind = BusKind::kImage;
  if (stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return image;
  SysfsBlockDevice device;
  if (!sysfs_.Find(diskPath, device)) return {};
  return ReadBusLink(sysfs_.root(), device.name);
}

DiskOrigin LinuxDiskSystem::Origin(const std::string& diskPath) {
  DiskOrigin origin;
  struct stat st {};
  if (stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::error_code ec;
    origin.image = std::filesystem::weakly_canonical(diskPath, ec).string();
    if (ec) origin.image = diskPath;
    return origin;
  }
  SysfsBlockDevice device;
  if (!sysfs_.Find(diskPath, device)) return origin;
  origin.wwn = sysfs_.WorldWideName(device);
  origin.image = sysfs_.LoopImage(device);
  return origin;
}

bool LinuxDiskSystem::IsPrivileged() { return geteuid() == 0; }

}  // namespace kvx
