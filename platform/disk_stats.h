// The block devices' I/O counters as /proc/diskstats shows them, and which
// devices make up "all disks". The proc and sys roots are parameters so
// tests can feed fixture files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The kernel counts sectors of 512 bytes here whatever the disk's own size.
constexpr uint64_t kDiskStatsSectorBytes = 512;

struct DiskCounters {
  uint64_t readsCompleted = 0;
  uint64_t sectorsRead = 0;
  uint64_t writesCompleted = 0;
  uint64_t sectorsWritten = 0;
};

struct DiskStatsLine {
  std::string name;  // kernel name: sda, sda1, nvme0n1, dm-0
  DiskCounters counters;
};

// The lines of /proc/diskstats text (14 fields before 4.18, 18 with the
// discard fields, 20 with the flush fields from 5.5); false when a line has
// fewer than 14 fields or a field that is not a number.
bool ParseDiskStats(std::string_view text, std::vector<DiskStatsLine>& out);

// Reads procRoot/diskstats; false (errno kept) when it cannot be read or parsed.
bool ReadDiskStats(const std::string& procRoot, std::vector<DiskStatsLine>& out);

// The devices whose sum is the I/O of all disks, by kernel name: every
// device under sysRoot/block (so no partition) that is not stacked on other
// block devices (dm, md: their I/O reaches their slaves), is no loop device
// without a backing file and no memory disk (ram, zram). Empty when
// sysRoot/block cannot be read.
std::vector<std::string> AllDiskNames(const std::string& sysRoot);

// Whether the device with this kernel name is there and holds data: listed
// under sysRoot/block and no loop device without a backing file (a detached
// loop device keeps its counters line).
bool IsAttachedDisk(const std::string& sysRoot, const std::string& name);

// The kernel name of the block device at devicePath (any link to its node
// works); empty for a path that is no block device.
std::string DiskStatsName(const std::string& devicePath, const std::string& sysRoot);

// The line of the device with this name, or null.
const DiskStatsLine* FindDiskStats(const std::vector<DiskStatsLine>& lines, std::string_view name);

}  // namespace kvx
