// The machine's disks as the operating system presents them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bus_link.h"
#include "platform/disk_handle.h"
#include "platform/disk_run_lock.h"

namespace kvx {

// One volume that lies on a disk: a partition, a signature on the whole
// disk, or a device stacked on those (device mapper, md).
struct VolumeInfo {
  std::string devicePath;    // /dev/sda1, /dev/dm-0, or the disk itself
  int partitionNumber = 0;   // 0 for the whole disk and stacked devices
  std::string mountPoint;    // where its root is mounted; empty when not mounted
  std::string type;          // blkid TYPE (ext4, vfat, LVM2_member, swap ...)
  std::string label;         // blkid LABEL
  std::string uuid;          // blkid UUID as blkid prints it
  uint64_t sizeBytes = 0;
};

// A disk's names that outlast its node: its world wide name as the kernel
// reports it ("naa.5000c500a1b2c3d4", "eui.0025388b71b2c3d4"), and for a loop
// device the image it reads (an image file: its own path), made absolute.
struct DiskOrigin {
  std::string wwn;
  std::string image;
};

class DiskSystem {
 public:
  virtual ~DiskSystem() = default;

  // The whole disks that may be opened; the index is the drive number.
  virtual std::vector<std::string> DiskPaths() = 0;

  // Opens a disk for reading and commands; nullptr on failure (errno kept).
  virtual std::shared_ptr<DiskHandle> OpenDisk(const std::string& path) = 0;
  // Opens a disk for one writing run, exclusively: refused while anything
  // on it is mounted or held, or while another Korvex process runs a test
  // on it (the run lock, held exclusively as long as the handle). Its
  // first write asks DiskInUse again and, when the disk is in use by then,
  // writes nothing: that write and every later one fail with EBUSY.
  // nullptr on failure (errno kept).
  virtual std::shared_ptr<DiskHandle> OpenDiskForWriting(const std::string& path) = 0;
  // Who kept the last failed OpenDiskForWriting from the disk through the
  // run lock; empty when it failed for another reason.
  virtual std::optional<DiskLockHolder> WriteRefusedBy() const = 0;
  // Takes the disk's run lock for a reading run, shared: refused while
  // another Korvex process writes the disk. Never null; where no lock can
  // be used it holds nothing and the run goes on.
  virtual std::unique_ptr<DiskRunLock> LockDiskForReading(const std::string& path) = 0;

  // The volumes on a disk, in a stable order.
  virtual std::vector<VolumeInfo> Volumes(const std::string& diskPath) = 0;
  // True when anything lives on the disk: a partition, a holder, a loop
  // device over it, any signature (filesystem, partition table, RAID, LVM,
  // swap), a mount or swap.
  virtual bool DiskInUse(const std::string& diskPath) = 0;

  // Total and available bytes of the filesystem mounted at root.
  virtual bool VolumeSpace(const std::string& root, uint64_t& totalBytes,
                           uint64_t& freeBytes) = 0;

  // Asks the kernel to re-read the device's identity (bus rescan).
  virtual bool RescanDevice(const std::string& diskPath) = 0;

  // The bus the disk hangs on; kUnknown where the system cannot tell.
  virtual BusLink Link(const std::string& /*diskPath*/) { return {}; }

  // What names the disk beyond its node; empty fields where nothing does.
  virtual DiskOrigin Origin(const std::string& /*diskPath*/) { return {}; }

  // Whether the process has the rights of the system administrator.
  virtual bool IsPrivileged() = 0;

  // errno of the last failed open.
  virtual int LastError() const = 0;
};

}  // namespace kvx
