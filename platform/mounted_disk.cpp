#include "platform/mounted_disk.h"

#include <sys/sysmacros.h>

#include <filesystem>

namespace kvx {

std::string MountedDisk(const std::vector<MountEntry>& mounts, std::string_view mountPoint,
                        const SysfsBlockTree& sysfs) {
  const MountEntry* top = nullptr;
  for (const MountEntry& m : mounts)
    if (m.mountPoint == mountPoint) top = &m;  // later mounts lie over earlier ones
  if (!top) return {};
  SysfsBlockDevice device;
  // btrfs gives its mounts anonymous device numbers: its source names the device.
  const bool found = sysfs.FindByNumber(makedev(top->major, top->minor), device) ||
                     (top->source.starts_with('/') && sysfs.Find(top->source, device));
  if (!found) return {};
  if (device.partitionNumber == 0) return device.DevicePath();
  // A partition's sysfs folder lies inside its disk's.
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::canonical(device.dir, ec);
  if (ec) return {};
  return "/dev/" + dir.parent_path().filename().string();
}

}  // namespace kvx
