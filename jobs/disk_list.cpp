#include "jobs/disk_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/wording.h"

namespace kvx {
namespace {

std::string Or(const std::string& text, const char* fallback) {
  return text.empty() ? fallback : text;
}

std::string Printf(const char* format, auto... args) {
  char line[512];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

std::string VolumeLine(DiskSystem& system, const VolumeEntry& v) {
  std::string line = Printf("    %-18s", v.devicePath.c_str());
  line += v.partitionNumber > 0 ? Printf(" part %-3d", v.partitionNumber) : std::string(9, ' ');
  line += Printf(" %-12s %-16s %8lld MiB", Or(v.fileSystem, "-").c_str(),
                 v.label.empty() ? "-" : ("\"" + v.label + "\"").c_str(),
                 static_cast<long long>(v.sizeMiB));
  if (v.mountPoint.empty()) return line + "  not mounted\n";
  line += "  on " + v.mountPoint;
  int64_t total = 0, free = 0;
  if (GetVolumeSpaceMiB(system, v.mountPoint, total, free))
    line += Printf("  total %lld MiB, free %lld MiB", static_cast<long long>(total),
                   static_cast<long long>(free));
  return line + "\n";
}

}  // namespace

std::string NoDiskMessage(bool administrator) {
  return administrator ? KVX_TRANSLATE_NOOP("kvx", "没有找到磁盘")
                       : KVX_TRANSLATE_NOOP("kvx", "需要管理员权限：请用 sudo 或 pkexec 运行");
}

std::string DevicePathMessage(const std::string& path, int reason) {
  // ENOTBLK's own text, "Block device required", would leave out image files.
  const char* why =
      reason == ENOTBLK ? "not a block device or regular file" : std::strerror(reason);
  const bool rights = reason == EACCES || reason == EPERM;
  return path + ": " + why + (rights ? " (administrator rights needed: run it with sudo or pkexec)" : "");
}

std::string DiskListText(DiskSystem& system, const DiskTable& table) {
  std::string text;
  for (int i = 0; i < table.count; ++i) {
    const DriveRecord& r = table.records[i];
    text += Printf("[%d] %s  %s\n", i, r.devicePath.c_str(), table.comboTexts[i].c_str());
    text += "    Firmware:  " + Or(r.firmware, "-") + "\n";
    text += "    Serial:    " + Or(r.serial, "-") + "\n";
    text += Printf("    Capacity:  %llu sectors of %u bytes (%llu MiB)\n",
                   static_cast<unsigned long long>(r.sectorCount), r.bytesPerSector,
                   static_cast<unsigned long long>(r.sectorCount * r.bytesPerSector >> 20));
    text += "    Standard:  " + Or(r.standardText, "-") + "\n";
    text += "    Modes:     " + Or(r.supportedModeText, "-") + " (current: " +
            Or(r.currentModeText, "-") + ")\n";
    text += Printf("    Volumes:   %d\n", r.volumeCount());
    for (const VolumeEntry& v : r.volumes) text += VolumeLine(system, v);
  }
  return text;
}

}  // namespace kvx
