// Why a transfer on a disk failed: the one place that tells a disk that
// went away, or that someone else uses, from one whose sectors failed.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/disk_handle.h"

namespace kvx {

enum class TransferFailure {
  kSectors,    // the disk answered; only the sectors asked for failed
  kDiskGone,   // the disk can no longer be reached (removed, disconnected)
  kDiskInUse,  // the writing handle found the disk in use and wrote nothing
};

// No sector has been moved whole yet.
constexpr uint64_t kNoGoodSector = std::numeric_limits<uint64_t>::max();

// Whether errno says the device itself is no longer there: ENODEV, ENXIO,
// ENOMEDIUM, or ENOTCONN (a FUSE file whose server exited).
bool GoneError(int error);

// Why the call on handle that just failed (returned -1) failed, from its
// LastError: in use when the writing handle refused (ReadyToWrite false,
// so nothing was written through it); the disk is gone on a
// GoneError, when the system no longer lists it, or when goodSector, a
// sector outside the failed transfer that it moved whole a moment ago
// (kNoGoodSector: none), no longer reads either. That read moves the file
// pointer.
TransferFailure ClassifyFailure(DiskHandle* handle, int32_t bytesPerSector, uint64_t goodSector);

}  // namespace kvx
