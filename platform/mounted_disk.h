// Which disk a mount point belongs to, for a run that is named by where
// its volume is mounted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/mountinfo.h"
#include "platform/sysfs_block.h"

namespace kvx {

// The device node of the whole disk ("/dev/sdb" for a volume on /dev/sdb2)
// whose volume is mounted at mountPoint, an absolute path as mountinfo
// writes it (the topmost mount there counts); "" when nothing is mounted
// there or what is mounted is no block device's volume (tmpfs, proc).
std::string MountedDisk(const std::vector<MountEntry>& mounts, std::string_view mountPoint,
                        const SysfsBlockTree& sysfs);

}  // namespace kvx
