#include "disk/disk_device.h"

namespace kvx {

namespace {

size_t TransferLength(int32_t count, int32_t bytesPerSector) {
  return static_cast<size_t>(static_cast<uint32_t>(count)) * static_cast<uint32_t>(bytesPerSector);
}

}  // namespace

int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector) {
  // A sector beyond 2^63 bytes has no file offset; seeking to a wrapped
  // one would read some other sector.
  int64_t offset = 0;
  if (__builtin_mul_overflow(sector, bytesPerSector, &offset)) return 0;
  return handle && handle->Seek(offset) >= 0 ? 1 : 0;
}

int64_t ReadSectorsMoved(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer) {
  if (!handle) return -1;
  return handle->Read(buffer, TransferLength(count, bytesPerSector));
}

int64_t WriteSectorsMoved(DiskHandle* handle, int32_t count, int32_t bytesPerSector,
                          const void* buffer) {
  if (!handle) return -1;
  return handle->Write(buffer, TransferLength(count, bytesPerSector));
}

int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer) {
  return ReadSectorsMoved(handle, count, bytesPerSector, buffer) >= 0 ? 1 : 0;
}

int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer) {
  return WriteSectorsMoved(handle, count, bytesPerSector, buffer) >= 0 ? 1 : 0;
}

int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer) {
  return SeekSector(handle, sector, bytesPerSector) &&
         ReadSectors(handle, count, bytesPerSector, buffer);
}

int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer) {
  return SeekSector(handle, sector, bytesPerSector) &&
         WriteSectors(handle, count, bytesPerSector, buffer);
}

}  // namespace kvx
