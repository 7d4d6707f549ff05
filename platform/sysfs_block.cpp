#include "platform/sysfs_block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <set>
#include <string_view>

#include "platform/block_device_names.h"

namespace kvx {

namespace fs = std::filesystem;

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Entry names of a directory, in kernel naming order; empty when missing.
std::vector<std::string> SortedEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return KernelNameLess(a, b); });
  return names;
}

// The whole of a sysfs attribute or proc table. An attribute may fail its
// read (wwid of a disk without the page it comes from: ENXIO; a device
// going away): false then, as for a file that is not there.
bool ReadWhole(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) out.append(chunk, static_cast<size_t>(got));
  close(fd);
  return got == 0;
}

// The path a loop device's backing_file names: the kernel ends it with a
// newline only, and a file name may end in blanks.
bool ReadBackingFile(const std::string& path, std::string& out) {
  if (!ReadWhole(path, out)) return false;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return !out.empty();
}

// A loop device over a block device names its node; any node of the same
// device number is the same disk.
bool SameFile(const std::string& path, const struct stat& target) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (S_ISBLK(target.st_mode)) return S_ISBLK(st.st_mode) && st.st_rdev == target.st_rdev;
  return st.st_dev == target.st_dev && st.st_ino == target.st_ino;
}

}  // namespace

bool ReadTrimmedText(const std::string& path, std::string& out) {
  if (!ReadWhole(path, out)) return false;
  const size_t end = out.find_last_not_of(" \t\r\n");
  out.erase(end == std::string::npos ? 0 : end + 1);
  return true;
}

SysfsBlockTree::SysfsBlockTree(std::string sysRoot) : root_(std::move(sysRoot)) {}

SysfsBlockDevice SysfsBlockTree::Load(std::string name, std::string dir) const {
  SysfsBlockDevice device;
  device.name = std::move(name);
  device.dir = std::move(dir);
  std::string text;
  if (ReadTrimmedText(device.dir + "/partition", text)) ParseNumber(text, device.partitionNumber);
  uint64_t sectors = 0;
  if (ReadTrimmedText(device.dir + "/size", text) && ParseNumber(text, sectors)) {
    device.sizeBytes = sectors * 512;  // sysfs counts 512-byte units whatever the block size
  }
  if (ReadTrimmedText(device.dir + "/dev", text)) {
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
      ParseNumber(std::string_view(text).substr(0, colon), device.major);
      ParseNumber(std::string_view(text).substr(colon + 1), device.minor);
    }
  }
  return device;
}

bool SysfsBlockTree::FindByNumber(dev_t device, SysfsBlockDevice& out) const {
  const std::string link =
      root_ + "/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return false;
  out = Load(target.filename().string(), link);
  return true;
}

bool SysfsBlockTree::Find(const std::string& devicePath, SysfsBlockDevice& out) const {
  struct stat st {};
  if (stat(devicePath.c_str(), &st) == 0) {
    return S_ISBLK(st.st_mode) && FindByNumber(st.st_rdev, out);
  }
  if (errno != ENOENT) return false;
  const std::string name = fs::path(devicePath).filename().string();
  const std::string dir = root_ + "/block/" + name;
  std::error_code ec;
  if (name.empty() || !fs::is_directory(dir, ec)) return false;
  out = Load(name, dir);
  return true;
}

std::vector<SysfsBlockDevice> SysfsBlockTree::Partitions(const SysfsBlockDevice& disk) const {
  std::vector<SysfsBlockDevice> partitions;
  for (const std::string& name : SortedEntries(disk.dir)) {
    std::error_code ec;
    const std::string dir = disk.dir + "/" + name;
    if (!fs::exists(dir + "/partition", ec)) continue;
    partitions.push_back(Load(name, dir));
  }
  std::stable_sort(partitions.begin(), partitions.end(),
                   [](const SysfsBlockDevice& a, const SysfsBlockDevice& b) {
                     return a.partitionNumber < b.partitionNumber;
                   });
  return partitions;
}

std::vector<SysfsBlockDevice> SysfsBlockTree::Holders(
    const std::vector<SysfsBlockDevice>& bases) const {
  std::vector<SysfsBlockDevice> holders;
  std::set<std::string> seen;
  // Depth first; a device stacked on two bases (dm over two partitions) is listed once.
  std::vector<std::string> pending;
  auto pushHoldersOf = [&](const std::string& dir) {
    const auto names = SortedEntries(dir + "/holders");
    for (auto it = names.rbegin(); it != names.rend(); ++it) pending.push_back(*it);
  };
  for (auto base = bases.rbegin(); base != bases.rend(); ++base) pushHoldersOf(base->dir);
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    if (!seen.insert(name).second) continue;
    holders.push_back(Load(name, root_ + "/block/" + name));
    pushHoldersOf(holders.back().dir);
  }
  return holders;
}

std::vector<std::string> SysfsBlockTree::BlockNames() const {
  return SortedEntries(root_ + "/block");
}

std::string SysfsBlockTree::WorldWideName(const SysfsBlockDevice& disk) const {
  // NVMe namespaces carry it on the disk, SCSI and ATA disks on their device.
  for (const char* where : {"/wwid", "/device/wwid"}) {
    std::string name;
    if (!ReadTrimmedText(disk.dir + where, name)) continue;
    for (std::string_view kind : {"naa.", "eui.", "nvme."})
      if (name.starts_with(kind)) return name;
    return {};
  }
  return {};
}

std::string SysfsBlockTree::LoopImage(const SysfsBlockDevice& disk) const {
  std::string path;
  if (!ReadBackingFile(disk.dir + "/loop/backing_file", path)) return {};
  return path;
}

bool SysfsBlockTree::BacksLoopDevice(const struct stat& target) const {
  constexpr std::string_view kDeleted = " (deleted)";
  for (const std::string& name : BlockNames()) {
    std::string path;
    if (!ReadBackingFile(root_ + "/block/" + name + "/loop/backing_file", path)) continue;
    if (SameFile(path, target)) return true;
    // The kernel marks a name since unlinked; another link to the same
    // inode may have taken it.
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted) &&
        SameFile(path.substr(0, path.size() - kDeleted.size()), target)) {
      return true;
    }
  }
  return false;
}

}  // namespace kvx
