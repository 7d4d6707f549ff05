#include "jobs/link_ceiling.h"

#include "text/number_text.h"

namespace kvx {

namespace {

std::string NamedSpeed(const BusLink& link) {
  switch (link.kind) {
    case BusKind::kSata: return "SATA " + link.speed;
    case BusKind::kUsb: return "USB " + link.speed + " Mbps";
    case BusKind::kPcie: {
      // sysfs writes "8.0 GT/s PCIe"; the bus is named first here.
      const size_t unit = link.speed.find("GT/s");
      const std::string rate = unit == std::string::npos ? link.speed : link.speed.substr(0, unit + 4);
      return "PCIe " + rate + " x" + std::to_string(link.lanes);
    }
    case BusKind::kVirtual: return "loop or virtual device";
    case BusKind::kImage: return "image file";
    case BusKind::kUnknown: break;
  }
  return "unknown bus";
}

}  // namespace

std::string BusLinkText(const BusLink& link) {
  if (link.ceilingBytesPerSecond <= 0) return NamedSpeed(link) + ", no known ceiling";
  return NamedSpeed(link) + ", at most " + FixedText(link.ceilingBytesPerSecond / 1e6, 0) + " MB/s";
}

const char* BusKindName(BusKind kind) {
  switch (kind) {
    case BusKind::kSata: return "sata";
    case BusKind::kUsb: return "usb";
    case BusKind::kPcie: return "pcie";
    case BusKind::kVirtual: return "virtual";
    case BusKind::kImage: return "image";
    case BusKind::kUnknown: break;
  }
  return "unknown";
}

}  // namespace kvx
