// The per-disk record every page reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus_link.h"
#include "platform/disk_handle.h"
#include "platform/disk_system.h"

namespace kvx {

constexpr int kMaxDisks = 16;
constexpr int kMaxVolumes = 32;

// Text limits of the record's fields (characters, without a terminator).
constexpr size_t kModelMax = 31;
constexpr size_t kFirmwareMax = 11;
constexpr size_t kSerialMax = 23;

// An ATA transfer mode as IDENTIFY gives it; kNone where it gives none.
enum class TransferModeKind { kNone, kUltraDma, kMultiwordDma, kSingleDma, kPio };
struct TransferMode {
  TransferModeKind kind = TransferModeKind::kNone;
  int number = 0;
};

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

// Whether a drive has a feature, with the values the record defines for
// the three states; kUnknown where the drive gave no IDENTIFY data.
enum class FeatureFlag : int32_t { kUnknown = 0, kSupported = 1, kNotSupported = -1 };

struct DriveRecord {
  std::shared_ptr<DiskHandle> handle;  // null when the open failed
  std::string devicePath;
  int32_t driveNumber = 0;
  int32_t ataDevice = 0;
  bool nvme = false;  // identified through NVMe admin commands, not ATA
  std::string model;
  std::string firmware;
  std::string serial;
  uint64_t sectorCount = 0;
  uint32_t bytesPerSector = 0;
  int32_t bufferBytes = 0;
  std::string standardText;
  std::string supportedModeText;  // the source text of supportedMode, or an NVMe drive's link
  std::string currentModeText;
  TransferMode supportedMode;  // ATA drives only
  TransferMode currentMode;
  FeatureFlag featSmart = FeatureFlag::kUnknown;
  FeatureFlag feat48BitLba = FeatureFlag::kUnknown;
  FeatureFlag featWriteCache = FeatureFlag::kUnknown;
  FeatureFlag featHpa = FeatureFlag::kUnknown;
  FeatureFlag featDco = FeatureFlag::kUnknown;
  FeatureFlag featAam = FeatureFlag::kUnknown;
  FeatureFlag featPowerMgmt = FeatureFlag::kUnknown;
  FeatureFlag featApm = FeatureFlag::kUnknown;
  FeatureFlag featPuis = FeatureFlag::kUnknown;
  FeatureFlag featSecurity = FeatureFlag::kUnknown;
  FeatureFlag featLookAhead = FeatureFlag::kUnknown;
  FeatureFlag featMicrocode = FeatureFlag::kUnknown;
  FeatureFlag featNcq = FeatureFlag::kUnknown;
  FeatureFlag featHipm = FeatureFlag::kUnknown;
  std::vector<VolumeEntry> volumes;  // at most kMaxVolumes
  BusLink link;  // the bus it hangs on and what that carries at most
  DiskOrigin origin;  // its world wide name, or the image it reads

  int32_t volumeCount() const { return static_cast<int32_t>(volumes.size()); }
};

}  // namespace kvx
