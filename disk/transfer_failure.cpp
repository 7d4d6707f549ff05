#include "disk/transfer_failure.h"

#include <cerrno>

#include "disk/disk_device.h"
#include "platform/aligned_buffer.h"

namespace kvx {

bool GoneError(int error) {
  return error == ENODEV || error == ENXIO || error == ENOMEDIUM || error == ENOTCONN;
}

TransferFailure ClassifyFailure(DiskHandle* handle, int32_t bytesPerSector, uint64_t goodSector) {
  if (!handle) return TransferFailure::kSectors;
  const int error = handle->LastError();
  // The writing handle's refusal, which it keeps for good; a device's own
  // EBUSY is no refusal.
  if (error == EBUSY && !handle->ReadyToWrite()) return TransferFailure::kDiskInUse;
  if (GoneError(error) || !handle->Attached()) return TransferFailure::kDiskGone;
  if (goodSector == kNoGoodSector || bytesPerSector <= 0) return TransferFailure::kSectors;
  // A bad sector leaves the others readable; a disk whose bridge, server
  // or backing file is gone (a loop device over it says EIO) fails them all.
  AlignedBuffer sector(static_cast<size_t>(bytesPerSector));
  if (!sector.valid()) return TransferFailure::kSectors;
  const bool reads = SeekSector(handle, goodSector, bytesPerSector) &&
                     ReadSectorsMoved(handle, 1, bytesPerSector, sector.data()) == bytesPerSector;
  return reads ? TransferFailure::kSectors : TransferFailure::kDiskGone;
}

}  // namespace kvx
