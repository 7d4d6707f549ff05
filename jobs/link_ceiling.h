// A disk's figures held against its link: the link's text for the Info tab
// and the reports, and whether a rate is more than the link can carry, so
// that a cache between the program and the disk served it.
#pragma once

#include <string>

#include "platform/bus_link.h"

namespace kvx {

// "SATA 6.0 Gbps, at most 600 MB/s"; "USB 480 Mbps, at most 60 MB/s";
// "PCIe 8.0 GT/s x4, at most 3938 MB/s"; "loop or virtual device, no known
// ceiling" and the like where none is known (MB = 10^6 bytes).
std::string BusLinkText(const BusLink& link);

// Whether bytesPerSecond is above the link's ceiling (none known: never).
inline bool ServedByCache(double bytesPerSecond, const BusLink& link) {
  return link.ceilingBytesPerSecond > 0 && bytesPerSecond > link.ceilingBytesPerSecond;
}

// The JSON name of the bus: "sata", "usb", "pcie", "virtual", "image", "unknown".
const char* BusKindName(BusKind kind);

}  // namespace kvx
