// Which kernel block-device names are whole disks, and the order they are
// numbered in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// True for the whole disks a user may mean (sdX, hdX, vdX, xvdX, nvmeXnY,
// mmcblkX); false for partitions, hidden NVMe paths, eMMC boot/RPMB areas
// and virtual devices (loop, ram, zram, dm, md, sr, fd, nbd ...).
bool IsWholeDiskName(std::string_view name);

// Kernel naming order: sdz before sdaa, nvme2n1 before nvme10n1.
bool KernelNameLess(std::string_view a, std::string_view b);

// The whole disks among names, in kernel naming order.
std::vector<std::string> WholeDisksInOrder(const std::vector<std::string>& names);

}  // namespace kvx
