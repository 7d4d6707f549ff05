#include "platform/pcie_link.h"

#include <charconv>
#include <filesystem>

#include "platform/sysfs_block.h"

namespace kvx {
namespace {

bool ReadWidth(const std::string& path, int& out) {
  std::string text;
  if (!ReadTrimmedText(path, text)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ReadPcieLink(const std::string& sysRoot, const std::string& devicePath, PcieLink& out) {
  std::error_code error;
  std::filesystem::path node = std::filesystem::canonical(devicePath, error);
  if (error) node = devicePath;
  const std::string function =
      sysRoot + "/block/" + node.filename().string() + "/device/device/";
  PcieLink link;
  if (!ReadTrimmedText(function + "current_link_speed", link.currentSpeed) ||
      !ReadTrimmedText(function + "max_link_speed", link.maxSpeed) ||
      !ReadWidth(function + "current_link_width", link.currentWidth) ||
      !ReadWidth(function + "max_link_width", link.maxWidth))
    return false;
  out = link;
  return true;
}

}  // namespace kvx
