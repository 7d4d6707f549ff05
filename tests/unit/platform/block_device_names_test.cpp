#include "platform/block_device_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kvx {
namespace {

TEST(BlockDeviceNamesTest, WholeDiskFilter) {
  struct Case {
    const char* name;
    bool wholeDisk;
  };
  const Case cases[] = {
      {"sda", true},        {"sdz", true},           {"sdaa", true},
      {"hda", true},        {"vda", true},           {"xvdb", true},
      {"nvme0n1", true},    {"nvme12n3", true},      {"mmcblk0", true},
      {"mmcblk10", true},   {"sda1", false},         {"vda2", false},
      {"nvme0n1p1", false}, {"nvme0c0n1", false},    {"nvme0", false},
      {"mmcblk0p1", false}, {"mmcblk0boot0", false}, {"mmcblk0rpmb", false},
      {"loop0", false},     {"ram0", false},         {"zram0", false},
      {"dm-0", false},      {"md0", false},          {"md127", false},
      {"sr0", false},       {"fd0", false},          {"nbd0", false},
      {"sd", false},        {"SDA", false},          {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWholeDiskName(c.name), c.wholeDisk) << c.name;
}

TEST(BlockDeviceNamesTest, KernelOrder) {
  const std::vector<std::string> ordered = {
      "hda",     "hdb",     "mmcblk0",  "mmcblk1", "mmcblk10", "nvme0n1", "nvme0n2", "nvme0n10",
      "nvme1n1", "nvme2n1", "nvme10n1", "sda",     "sdb",      "sdz",     "sdaa",    "sdab",
      "sdba",    "sdzz",    "sdaaa",    "vda",     "vdb",      "xvda",    "xvdaa",
  };
  std::vector<std::string> shuffled = ordered;
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return KernelNameLess(a, b); });
    EXPECT_EQ(shuffled, ordered);
  }
  EXPECT_FALSE(KernelNameLess("sda", "sda"));
}

TEST(BlockDeviceNamesTest, WholeDisksInOrderFiltersAndSorts) {
  EXPECT_EQ(WholeDisksInOrder({"sdb", "loop0", "nvme10n1", "dm-0", "sda", "nvme1n1", "sr0",
                               "nvme1c1n1", "mmcblk0boot1", "mmcblk0", "zram0"}),
            (std::vector<std::string>{"mmcblk0", "nvme1n1", "nvme10n1", "sda", "sdb"}));
}

}  // namespace
}  // namespace kvx
