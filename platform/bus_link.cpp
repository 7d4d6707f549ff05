#include "platform/bus_link.h"

#include <charconv>
#include <filesystem>
#include <regex>

#include "platform/sysfs_block.h"

namespace kvx {

namespace {

namespace fs = std::filesystem;

// The leading decimal number of a text ("6.0 Gbps" -> 6.0); 0 without one.
double LeadingNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end != text.data() ? value : 0;
}

bool ReadNumber(const fs::path& path, int& out) {
  std::string text;
  if (!ReadTrimmedText(path.string(), text)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// An ATA port's directory ("ata3") holds its link as link3/ata_link/link3.
bool SataLink(const fs::path& dir, BusLink& out) {
  static const std::regex port("ata([0-9]+)");
  std::smatch match;
  const std::string name = dir.filename().string();
  if (!std::regex_match(name, match, port)) return false;
  const std::string link = "link" + match[1].str();
  out.kind = BusKind::kSata;
  ReadTrimmedText((dir / link / "ata_link" / link / "sata_spd").string(), out.speed);
  out.ceilingBytesPerSecond = SataCeiling(out.speed);
  return true;
}

// A USB device (not an interface) has its bus number and speed.
bool UsbLink(const fs::path& dir, BusLink& out) {
  std::string speed;
  if (!fs::exists(dir / "busnum") || !ReadTrimmedText((dir / "speed").string(), speed)) return false;
  out.kind = BusKind::kUsb;
  out.speed = speed;
  out.ceilingBytesPerSecond = UsbCeiling(speed);
  return true;
}

// A PCI function with a PCI Express link.
bool PcieLinkAt(const fs::path& dir, BusLink& out) {
  std::string speed;
  int lanes = 0;
  if (!ReadTrimmedText((dir / "current_link_speed").string(), speed) ||
      !ReadNumber(dir / "current_link_width", lanes))
    return false;
  out.kind = BusKind::kPcie;
  out.speed = speed;
  out.lanes = lanes;
  out.ceilingBytesPerSecond = PcieCeiling(speed, lanes);
  return true;
}

}  // namespace

double SataCeiling(std::string_view spd) {
  const double gbps = LeadingNumber(spd);
  return spd.find("Gbps") == std::string_view::npos ? 0 : gbps * 1e9 * 8 / 10 / 8;
}

double UsbCeiling(std::string_view speed) {
  const double mbps = LeadingNumber(speed);
  // USB 3 at 5 Gbit/s codes 8b/10b, from 10 Gbit/s on 128b/132b; below,
  // the signalling rate is the ceiling.
  const double code = mbps >= 10000 ? 128.0 / 132 : mbps >= 5000 ? 8.0 / 10 : 1.0;
  return mbps * 1e6 * code / 8;
}

double PcieCeiling(std::string_view speed, int lanes) {
  const double gts = LeadingNumber(speed);
  if (speed.find("GT/s") == std::string_view::npos || lanes <= 0) return 0;
  const double code = gts <= 5.0 ? 8.0 / 10 : 128.0 / 130;
  return gts * 1e9 * code / 8 * lanes;
}

BusLink ReadBusLink(const std::string& sysRoot, const std::string& kernelName) {
  BusLink link;
  std::error_code error;
  const fs::path device = fs::canonical(fs::path(sysRoot) / "block" / kernelName, error);
  if (error) return link;
  const fs::path root = fs::canonical(sysRoot, error);
  const fs::path devices = root / "devices";
  if (device.string().rfind((devices / "virtual").string() + "/", 0) == 0) {
    link.kind = BusKind::kVirtual;
    return link;
  }
  // Nearest first: a USB disk's bridge sits on a PCI function too, whose
  // link is not the disk's.
  for (fs::path dir = device.parent_path(); dir != devices && dir.has_relative_path() &&
                                            dir.string().size() > devices.string().size();
       dir = dir.parent_path()) {
    if (SataLink(dir, link) || UsbLink(dir, link) || PcieLinkAt(dir, link)) return link;
  }
  return link;
}

}  // namespace kvx
