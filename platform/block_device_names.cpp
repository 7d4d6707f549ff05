#include "platform/block_device_names.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace kvx {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The name's family: the prefix before the drive letters of sd/hd/vd/xvd
// disks, else the leading letters (nvme, mmcblk).
std::string_view Family(std::string_view name) {
  for (std::string_view prefix : {"xvd", "sd", "hd", "vd"}) {
    if (name.substr(0, prefix.size()) == prefix) return prefix;
  }
  size_t n = 0;
  while (n < name.size() && !IsDigit(name[n])) ++n;
  return name.substr(0, n);
}

// The next run of digits or of other characters.
std::string_view NextRun(std::string_view& rest) {
  size_t n = 1;
  while (n < rest.size() && IsDigit(rest[n]) == IsDigit(rest[0])) ++n;
  std::string_view run = rest.substr(0, n);
  rest.remove_prefix(n);
  return run;
}

// <0, 0, >0 like strcmp. Numbers compare by value; letter runs shorter
// first, which is the kernel's a..z, aa..zz sequence of drive letters.
int CompareRuns(std::string_view a, std::string_view b) {
  const bool digitsA = IsDigit(a[0]), digitsB = IsDigit(b[0]);
  if (digitsA != digitsB) return digitsA ? -1 : 1;
  std::string_view valueA = a, valueB = b;
  if (digitsA) {
    while (valueA.size() > 1 && valueA[0] == '0') valueA.remove_prefix(1);
    while (valueB.size() > 1 && valueB[0] == '0') valueB.remove_prefix(1);
  }
  if (valueA.size() != valueB.size()) return valueA.size() < valueB.size() ? -1 : 1;
  if (int c = valueA.compare(valueB); c != 0) return c;
  return a.compare(b);
}

}  // namespace

bool IsWholeDiskName(std::string_view name) {
  static const std::regex kWholeDisk("(sd|hd|vd|xvd)[a-z]+|nvme[0-9]+n[0-9]+|mmcblk[0-9]+");
  return std::regex_match(name.begin(), name.end(), kWholeDisk);
}

bool KernelNameLess(std::string_view a, std::string_view b) {
  const std::string_view familyA = Family(a), familyB = Family(b);
  if (familyA != familyB) return familyA < familyB;
  a.remove_prefix(familyA.size());
  b.remove_prefix(familyB.size());
  while (!a.empty() && !b.empty()) {
    if (int c = CompareRuns(NextRun(a), NextRun(b)); c != 0) return c < 0;
  }
  return a.size() < b.size();
}

std::vector<std::string> WholeDisksInOrder(const std::vector<std::string>& names) {
  std::vector<std::string> disks;
  std::copy_if(names.begin(), names.end(), std::back_inserter(disks),
               [](const std::string& name) { return IsWholeDiskName(name); });
  std::sort(disks.begin(), disks.end(),
            [](const std::string& a, const std::string& b) { return KernelNameLess(a, b); });
  return disks;
}

}  // namespace kvx
