// The PCI Express link of the device behind a block device, as sysfs shows
// it on the PCI function (current_link_speed, max_link_width, ...).
#pragma once

#include <string>

namespace kvx {

struct PcieLink {
  std::string currentSpeed;  // "8.0 GT/s PCIe"; "Unknown" on a plain PCI bus
  int currentWidth = 0;
  std::string maxSpeed;
  int maxWidth = 0;
};

// The link of the block device at devicePath (its kernel name after links
// are followed): the disk's device link leads to the NVMe controller, whose
// device link is the PCI function. False when sysfs has no link there.
bool ReadPcieLink(const std::string& sysRoot, const std::string& devicePath, PcieLink& out);

}  // namespace kvx
