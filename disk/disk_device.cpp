#include "disk/disk_device.h"

namespace kvx {

int SeekSector(DiskHandle* handle, uint64_t sector, int32_t bytesPerSector) {
  const int64_t offset = static_cast<int64_t>(sector) * static_cast<int64_t>(bytesPerSector);
  if (handle) handle->Seek(offset);
  return 1;
}

int ReadSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, void* buffer) {
  const uint32_t length = static_cast<uint32_t>(count) * static_cast<uint32_t>(bytesPerSector);
  return handle && handle->Read(buffer, length) >= 0 ? 1 : 0;
}

int ReadSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                  void* buffer) {
  SeekSector(handle, sector, bytesPerSector);
  return ReadSectors(handle, count, bytesPerSector, buffer);
}

int WriteSectors(DiskHandle* handle, int32_t count, int32_t bytesPerSector, const void* buffer) {
  const uint32_t length = static_cast<uint32_t>(count) * static_cast<uint32_t>(bytesPerSector);
  return handle && handle->Write(buffer, length) >= 0 ? 1 : 0;
}

int WriteSectorsAt(DiskHandle* handle, uint64_t sector, int32_t count, int32_t bytesPerSector,
                   const void* buffer) {
  SeekSector(handle, sector, bytesPerSector);
  return WriteSectors(handle, count, bytesPerSector, buffer);
}

}  // namespace kvx
