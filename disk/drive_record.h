// The per-disk record every page reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk_handle.h"

namespace kvx {

constexpr int kMaxDisks = 16;
constexpr int kMaxVolumes = 32;

// Text limits of the record's fields (characters, without a terminator).
constexpr size_t kModelMax = 31;
constexpr size_t kFirmwareMax = 11;
constexpr size_t kSerialMax = 23;

// One volume on a disk. The mount point takes the place of a drive
// letter: empty means the volume has none.
struct VolumeEntry {
  std::string mountPoint;
  std::string devicePath;
  int partitionNumber = 0;
  std::string fileSystem;
  int64_t sizeMiB = 0;
  std::string label;
  uint32_t serialNumber = 0;
};

// Feature flags hold +1 (supported), -1 (not supported), 0 (unknown).
struct DriveRecord {
  std::shared_ptr<DiskHandle> handle;  // null when the open failed
  std::string devicePath;
  int32_t driveNumber = 0;
  int32_t ataDevice = 0;
  std::string model;
  std::string firmware;
  std::string serial;
  uint64_t sectorCount = 0;
  uint32_t bytesPerSector = 0;
  int32_t bufferBytes = 0;
  std::string standardText;
  std::string supportedModeText;
  std::string currentModeText;
  int32_t featSmart = 0;
  int32_t feat48BitLba = 0;
  int32_t featWriteCache = 0;
  int32_t featHpa = 0;
  int32_t featDco = 0;
  int32_t featAam = 0;
  int32_t featPowerMgmt = 0;
  int32_t featApm = 0;
  int32_t featPuis = 0;
  int32_t featSecurity = 0;
  int32_t featLookAhead = 0;
  int32_t featMicrocode = 0;
  int32_t featNcq = 0;
  int32_t featHipm = 0;
  std::vector<VolumeEntry> volumes;  // at most kMaxVolumes

  int32_t volumeCount() const { return static_cast<int32_t>(volumes.size()); }
};

}  // namespace kvx
