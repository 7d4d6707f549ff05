#include "disk/disk_enumeration.h"

#include <cctype>

#include "disk/ata_identify.h"

namespace kvx {

namespace {

// 1953 sectors of 512 bytes: the selector's decimal megabyte.
constexpr uint64_t kComboMegabyte = 1953 * 512;

}  // namespace

std::string DiskComboText(const DriveRecord& record) {
  const uint64_t bytes = record.sectorCount * record.bytesPerSector;
  const uint64_t megabytes = bytes / kComboMegabyte;
  if (megabytes <= 1000) return record.model + " (" + std::to_string(megabytes) + " MB)";
  return record.model + " (" + std::to_string(bytes / (1000 * kComboMegabyte)) + " GB)";
}

void EnumerateDisks(DiskSystem& system, DiskTable& table) {
  table.count = 0;
  table.comboTexts.clear();
  const std::vector<std::string> paths = system.DiskPaths();
  for (int n = 0; n < kMaxDisks && n < static_cast<int>(paths.size()); ++n) {
    DriveRecord& record = table.records[table.count];
    record = DriveRecord{};
    record.devicePath = paths[n];
    record.handle = system.OpenDisk(paths[n]);
    if (!IdentifyDrive(record)) continue;
    record.driveNumber = n;
    table.comboTexts.push_back(DiskComboText(record));
    MapVolumes(system, record);
    record.link = system.Link(record.devicePath);
    record.origin = system.Origin(record.devicePath);
    ++table.count;
  }
  // A slot tried last but not listed holds nothing open.
  if (table.count < kMaxDisks) table.records[table.count] = DriveRecord{};
}

uint32_t VolumeSerialFromUuid(const std::string& uuid) {
  uint32_t serial = 0;
  int digits = 0;
  for (char c : uuid) {
    if (c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    serial = (serial << 4) | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(c) - 'a' + 10);
    if (++digits == 8) return serial;
  }
  return 0;
}

void MapVolumes(DiskSystem& system, DriveRecord& record) {
  record.volumes.clear();
  for (const VolumeInfo& info : system.Volumes(record.devicePath)) {
    if (record.volumeCount() == kMaxVolumes) break;
    VolumeEntry entry;
    entry.mountPoint = info.mountPoint;
    entry.devicePath = info.devicePath;
    entry.partitionNumber = info.partitionNumber;
    entry.fileSystem = info.type.substr(0, 31);
    entry.sizeMiB = static_cast<int64_t>(info.sizeBytes >> 20);
    entry.label = info.label.substr(0, 31);
    entry.serialNumber = VolumeSerialFromUuid(info.uuid);
    record.volumes.push_back(std::move(entry));
  }
}

int FindPartitionRoot(DiskSystem& system, const DriveRecord& record, int partitionNumber,
                      std::string& root) {
  root.clear();
  const std::vector<VolumeInfo> volumes = system.Volumes(record.devicePath);
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (volumes[i].partitionNumber == partitionNumber && !volumes[i].mountPoint.empty()) {
      root = volumes[i].mountPoint;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool GetVolumeSpaceMiB(DiskSystem& system, const std::string& root, int64_t& totalMiB,
                       int64_t& freeMiB) {
  uint64_t total = 0, available = 0;
  if (!system.VolumeSpace(root, total, available)) return false;
  totalMiB = static_cast<int64_t>(total >> 20);
  freeMiB = static_cast<int64_t>(available >> 20);
  return true;
}

bool HasNoVolumes(DiskSystem& system, const DriveRecord& record) {
  return record.volumeCount() < 1 && !system.DiskInUse(record.devicePath);
}

bool IsUserAdministrator(DiskSystem& system) { return system.IsPrivileged(); }

}  // namespace kvx
