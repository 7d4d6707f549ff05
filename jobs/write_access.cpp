#include "jobs/write_access.h"

#include "disk/disk_enumeration.h"

namespace kvx {

WriteAccess OpenForWriting(DiskSystem& system, const DriveRecord& disk) {
  WriteAccess access;
  if (!HasNoVolumes(system, disk)) {
    access.refusal = WriteRefusal::kVolumes;
    return access;
  }
  access.handle = system.OpenDiskForWriting(disk.devicePath);
  if (access.handle) return access;
  access.errnum = system.LastError();
  access.holder = system.WriteRefusedBy();
  access.refusal = access.holder ? WriteRefusal::kLocked : WriteRefusal::kOpenFailed;
  return access;
}

}  // namespace kvx
