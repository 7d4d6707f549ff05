// What libblkid finds on a device or image file: filesystem and other
// signatures, and partition tables. Reads only; no blkid cache file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

struct VolumeSignature {
  std::string type;   // TYPE: ext4, vfat, swap, LVM2_member, linux_raid_member ...
  std::string label;  // LABEL
  std::string uuid;   // UUID as blkid prints it
};

// The signature in [offset, offset + size) of path (size 0: to the end);
// false when there is none or the path cannot be read.
bool ProbeSignature(const std::string& path, VolumeSignature& out, uint64_t offset = 0,
                    uint64_t size = 0);

// Whether path holds any superblock (filesystem, RAID, LVM, swap ...) or a
// partition table. A path that cannot be read or probed counts as holding one.
bool HasAnySignature(const std::string& path);

struct TablePartition {
  int number = 0;
  uint64_t offsetBytes = 0;
  uint64_t sizeBytes = 0;
};

// The entries of the partition table on path, in table order; empty
// without a table.
std::vector<TablePartition> ReadPartitionTable(const std::string& path);

}  // namespace kvx
