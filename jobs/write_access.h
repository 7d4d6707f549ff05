// Whether a run may write to a disk, for the write-warning dialog and for
// korvex erase alike: only a disk with nothing on it that this process can
// open exclusively (and whose run lock no other Korvex process holds).
#pragma once

#include <memory>
#include <optional>

#include "disk/drive_record.h"
#include "platform/disk_system.h"

namespace kvx {

enum class WriteRefusal {
  kNone,
  kVolumes,     // partitions, a signature, a mount, a holder, a loop device over it, swap
  kLocked,      // another Korvex process runs a test on it (holder says which)
  kOpenFailed,  // the exclusive open failed (errnum): held, read-only, no rights
};

struct WriteAccess {
  // The exclusive writing handle; null when refused.
  std::shared_ptr<DiskHandle> handle;
  WriteRefusal refusal = WriteRefusal::kNone;
  std::optional<DiskLockHolder> holder;  // of kLocked
  int errnum = 0;                        // of kOpenFailed
};

// Checks the disk and, when it may be written, opens it for one writing
// run. A disk that looked blank may still be held by someone: only the
// exclusive open proves it free, and holding it keeps it so.
WriteAccess OpenForWriting(DiskSystem& system, const DriveRecord& disk);

}  // namespace kvx
