#include "jobs/info_result.h"

#include "jobs/info_report.h"

namespace kvx {

InfoVolume InfoVolumeOf(const VolumeEntry& volume, DiskSystem* system) {
  InfoVolume v;
  v.devicePath = volume.devicePath;
  v.partition = volume.partitionNumber;
  v.mountPoint = volume.mountPoint;
  v.fileSystem = volume.fileSystem;
  v.label = volume.label;
  v.serial = volume.serialNumber;
  v.sizeBytes = static_cast<uint64_t>(volume.sizeMiB) << 20;
  if (!volume.mountPoint.empty() && system)
    v.spaceKnown = system->VolumeSpace(volume.mountPoint, v.totalBytes, v.freeBytes);
  if (!v.spaceKnown) v.totalBytes = v.freeBytes = 0;
  return v;
}

InfoResult InfoResultOf(const DriveRecord& record, DiskSystem* system) {
  InfoResult r;
  r.devicePath = record.devicePath;
  r.model = record.model;
  r.serial = record.serial;
  r.firmware = record.firmware;
  r.sectorCount = record.sectorCount;
  r.logicalSectorBytes = record.bytesPerSector;
  r.capacityBytes = record.sectorCount * record.bytesPerSector;
  r.bufferBytes = record.bufferBytes;
  for (int i = 0; i < kInfoFeatureCount; ++i) r.features[i] = record.*kInfoFeatures[i].flag;
  r.standard = record.standardText;
  r.supportedMode = record.supportedModeText;
  r.currentMode = record.currentModeText;
  r.supportedTransfer = record.supportedMode;
  r.currentTransfer = record.currentMode;
  r.link = record.link;
  for (const VolumeEntry& v : record.volumes) r.volumes.push_back(InfoVolumeOf(v, system));
  return r;
}

}  // namespace kvx
