// Block devices as sysfs shows them: disks, their partitions and the
// devices stacked on them. The sysfs root is a parameter so tests can
// feed a fixture tree.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

struct SysfsBlockDevice {
  std::string name;         // kernel name: sda, sda1, dm-0
  std::string dir;          // its sysfs directory
  int partitionNumber = 0;  // 0 unless it is a partition
  unsigned major = 0;
  unsigned minor = 0;
  uint64_t sizeBytes = 0;

  std::string DevicePath() const { return "/dev/" + name; }
};

class SysfsBlockTree {
 public:
  explicit SysfsBlockTree(std::string sysRoot = "/sys");

  // The device behind a node, found through its major:minor so that any
  // link to the node works. A path that does not exist is looked up by its
  // base name among the disks (fixture trees name devices no node has).
  bool Find(const std::string& devicePath, SysfsBlockDevice& out) const;
  // The device with this device number.
  bool FindByNumber(dev_t device, SysfsBlockDevice& out) const;

  // The disk's partitions, by number.
  std::vector<SysfsBlockDevice> Partitions(const SysfsBlockDevice& disk) const;
  // The devices stacked on any of bases (dm, md), recursively, each once,
  // depth first in the order of bases.
  std::vector<SysfsBlockDevice> Holders(const std::vector<SysfsBlockDevice>& bases) const;

  // The names listed under block/ (disks and virtual devices).
  std::vector<std::string> BlockNames() const;

  // Whether a loop device is attached to what target (a stat of an image
  // file or a block device node) names: the same file, or a node of the
  // same block device.
  bool BacksLoopDevice(const struct stat& target) const;

  // The world wide name the kernel gives the disk (an NAA, EUI-64 or NVMe
  // identifier); "" for none or a vendor's text identifier (t10.).
  std::string WorldWideName(const SysfsBlockDevice& disk) const;
  // The image file a loop device reads; "" for any other device.
  std::string LoopImage(const SysfsBlockDevice& disk) const;

  const std::string& root() const { return root_; }

 private:
  SysfsBlockDevice Load(std::string name, std::string dir) const;

  std::string root_;
};

// A text file (sysfs attribute, proc table) without its trailing blanks
// and newlines; false when it cannot be read.
bool ReadTrimmedText(const std::string& path, std::string& out);

}  // namespace kvx
