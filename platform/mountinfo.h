// The kernel's tables of what is mounted and what is used as swap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// One mount of /proc/<pid>/mountinfo, with its escapes resolved.
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;  // the directory of the filesystem that is mounted
  std::string mountPoint;
  std::string fsType;
  std::string source;
  std::string subvolume;  // btrfs: the subvolume's path ("subvol="), else ""
};

// The mounts of a mountinfo file, in their order; empty when it cannot be read.
std::vector<MountEntry> ReadMountInfo(const std::string& path);
// The well-formed lines of mountinfo text, in their order.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Where the volume of device major:minor (node devicePath) is mounted with
// its own root or, for btrfs, a subvolume's root, not a bind mount of a
// folder; found by device number, else by the mount's source device
// (btrfs mounts carry anonymous device numbers). The first such mount, else "".
std::string MountPointOf(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor,
                         std::string_view devicePath = {});

// The file names in /proc/swaps text (its heading skipped).
std::vector<std::string> ParseSwaps(std::string_view text);

}  // namespace kvx
