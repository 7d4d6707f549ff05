// Sector I/O on an open disk, as the timed loops use it.
#pragma once

#include <cstdint>

#include "platform/disk_handle.h"

namespace kvx {

// Moves the file pointer to sector × bytesPerSector; always 1.
int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector);
// One read (write) of count × bytesPerSector bytes at the file pointer:
// 1 when the call succeeded (a short transfer counts), 0 when it failed.
// The file pointer then stands behind the bytes moved.
int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer);
int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer);
int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer);
int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer);

}  // namespace kvx
