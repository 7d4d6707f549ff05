// What the Info tab shows of a drive: its identity, its features, the
// standard and transfer modes it gives, and its volumes with their space.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "platform/disk_system.h"

namespace kvx {

// The features of the page, in its order (kInfoFeatures in jobs/info_report.h).
inline constexpr int kInfoFeatureCount = 14;

struct InfoVolume {
  std::string devicePath;
  int partition = 0;
  std::string mountPoint;  // empty: not mounted
  std::string fileSystem;
  std::string label;
  uint32_t serial = 0;     // the first 32 bits of the UUID; 0 without one
  uint64_t sizeBytes = 0;  // whole MiB, as the volume table keeps it
  bool spaceKnown = false;  // a mounted volume whose space was read
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;  // available to an ordinary user
};

struct InfoResult {
  std::string devicePath;
  std::string model;
  std::string serial;
  std::string firmware;
  uint64_t sectorCount = 0;
  uint32_t logicalSectorBytes = 0;
  uint64_t capacityBytes = 0;
  int32_t bufferBytes = 0;  // 0: unknown
  std::array<FeatureFlag, kInfoFeatureCount> features{};
  std::string standard;  // "ATA/ATAPI-7", "NVMe 1.4"; empty when the drive gives none
  std::string supportedMode;  // the source text, as the JSON report gives it
  std::string currentMode;
  TransferMode supportedTransfer;  // ATA drives only: the numbers of the texts
  TransferMode currentTransfer;
  std::vector<InfoVolume> volumes;
  BusLink link;
};

// A volume of the record, with the space of its mounted filesystem when
// system is given and the reading succeeds.
InfoVolume InfoVolumeOf(const VolumeEntry& volume, DiskSystem* system);
// The record's identity, features and volumes (their space read through
// system; none without one).
InfoResult InfoResultOf(const DriveRecord& record, DiskSystem* system);

}  // namespace kvx
