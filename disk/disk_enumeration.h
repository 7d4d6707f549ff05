// The disk table: every disk found, identified, with its volumes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "platform/disk_system.h"

namespace kvx {

// Entries 0 to count-1 are valid; comboTexts[i] names records[i].
struct DiskTable {
  std::array<DriveRecord, kMaxDisks> records;
  int count = 0;
  std::vector<std::string> comboTexts;
};

// "%s (%d MB)" up to 1000 decimal megabytes, else "%s (%d GB)", of the
// disk's own sectors (1953 × 512 bytes to the megabyte).
std::string DiskComboText(const DriveRecord& record);

// Opens and identifies disks 0 to 15 and maps their volumes.
void EnumerateDisks(DiskSystem& system, DiskTable& table);

// Records the volumes on the record's disk (at most 32).
void MapVolumes(DiskSystem& system, DriveRecord& record);

// The mount point of the given partition of the disk as mounted now;
// the volume's index in the disk's volume list, or -1 and an empty root.
int FindPartitionRoot(DiskSystem& system, const DriveRecord& record, int partitionNumber,
                      std::string& root);

// Total and available space of the filesystem mounted at root, in MiB.
bool GetVolumeSpaceMiB(DiskSystem& system, const std::string& root, int64_t& totalMiB,
                       int64_t& freeMiB);

// True only when nothing lives on the disk: no recorded volume, and now
// no partition, holder, signature, mount or swap on it either.
bool HasNoVolumes(DiskSystem& system, const DriveRecord& record);

bool IsUserAdministrator(DiskSystem& system);

// A volume's 32-bit serial: the first eight hex digits of its UUID.
uint32_t VolumeSerialFromUuid(const std::string& uuid);

}  // namespace kvx
