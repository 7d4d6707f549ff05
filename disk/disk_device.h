// Sector I/O on an open disk, as the timed loops use it.
#pragma once

#include <cstdint>

#include "platform/disk_handle.h"

namespace kvx {

// Moves the file pointer to sector × bytesPerSector: 1 when it stands
// there, 0 when that offset does not fit in 63 bits or the seek failed
// (the pointer then stays where it was).
int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector);
// One read (write) of count × bytesPerSector bytes at the file pointer:
// 1 when the call succeeded (a short transfer counts), 0 when it failed.
// The file pointer then stands behind the bytes moved.
int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer);
int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer);
// The same transfers positioned first; 0 also when the seek failed.
int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer);
int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer);
// ReadSectors (WriteSectors) for a caller that counts what moved: the
// bytes moved, less than asked at the disk's end, or -1 when it failed.
int64_t ReadSectorsMoved(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer);
int64_t WriteSectorsMoved(DiskHandle* handle, int32_t count, int32_t bytesPerSector,
                          const void* buffer);

}  // namespace kvx
