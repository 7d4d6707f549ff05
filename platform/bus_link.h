// The bus a disk hangs on and the most data it can carry: the SATA link's
// speed, the USB device's, the PCI Express link's, or none for a loop or
// other virtual device. Read from sysfs; the root is a parameter.
#pragma once

#include <string>
#include <string_view>

namespace kvx {

enum class BusKind { kUnknown, kVirtual, kImage, kSata, kUsb, kPcie };

struct BusLink {
  BusKind kind = BusKind::kUnknown;
  std::string speed;  // as sysfs gives it: "6.0 Gbps", "5000", "8.0 GT/s PCIe"
  int lanes = 0;      // PCI Express only
  // Bytes a second the link carries once its line code is taken off; 0
  // where none is known (virtual devices, images, an unknown speed).
  double ceilingBytesPerSecond = 0;
};

// Bytes a second of a SATA link ("1.5 Gbps", "3.0 Gbps", "6.0 Gbps": 8b/10b).
double SataCeiling(std::string_view spd);
// Of a USB device's speed in Mbit/s ("480", "5000" 8b/10b, "10000" 128b/132b).
double UsbCeiling(std::string_view speed);
// Of a PCI Express link ("8.0 GT/s PCIe", 8b/10b up to 5 GT/s, 128b/130b
// above) over lanes.
double PcieCeiling(std::string_view speed, int lanes);

// The link of the block device kernelName ("sda", "nvme0n1", "loop3"): the
// nearest SATA port, USB device or PCI function above it in the device
// tree; kVirtual for a device under devices/virtual; kUnknown otherwise.
BusLink ReadBusLink(const std::string& sysRoot, const std::string& kernelName);

}  // namespace kvx
