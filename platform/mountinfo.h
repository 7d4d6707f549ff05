// The kernel's tables of what is mounted and what is used as swap.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// One line of /proc/<pid>/mountinfo, with octal escapes resolved.
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;  // the directory of the filesystem that is mounted
  std::string mountPoint;
  std::string fsType;
  std::string source;
};

// The well-formed lines of mountinfo text, in their order.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Where the filesystem of device major:minor is mounted with its own root
// (not a bind mount of a subdirectory); the first such mount, else "".
std::string MountPointOf(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor);

// The file names in /proc/swaps text (its heading skipped).
std::vector<std::string> ParseSwaps(std::string_view text);

}  // namespace kvx
