#include "cli/cli_write.h"

#include <cerrno>
#include <cstring>

namespace kvx::cli {

// What the user types to confirm: the serial number, or the device's own
// name where the disk has none.
std::string ConfirmationName(const DriveRecord& disk) {
  if (!disk.serial.empty()) return disk.serial;
  const size_t slash = disk.devicePath.find_last_of('/');
  return slash == std::string::npos ? disk.devicePath : disk.devicePath.substr(slash + 1);
}

namespace {

std::string VolumesText(const DriveRecord& disk) {
  if (disk.volumes.empty()) {
    return "it is in use (a partition, a holder, a loop device over it, a signature, a mount "
           "or swap)";
  }
  std::string text = "it has volumes:";
  for (const VolumeEntry& v : disk.volumes) {
    text += " " + v.devicePath;
    if (!v.fileSystem.empty()) text += " (" + v.fileSystem + ")";
    if (!v.mountPoint.empty()) text += " mounted at " + v.mountPoint;
    text += ";";
  }
  text.pop_back();
  return text;
}

}  // namespace

std::string RefusalText(const WriteAccess& access, const DriveRecord& disk, std::string_view done) {
  const std::string head = disk.devicePath + " is not " + std::string(done) + ": ";
  switch (access.refusal) {
    case WriteRefusal::kVolumes:
      return head + VolumesText(disk);
    case WriteRefusal::kLocked: {
      std::string who = "another Korvex process";
      if (access.holder && access.holder->pid > 0) who += " (pid " + std::to_string(access.holder->pid) + ")";
      return head + who + " runs a test on it";
    }
    case WriteRefusal::kOpenFailed:
      return head + "it cannot be opened exclusively for writing: " +
             std::strerror(access.errnum ? access.errnum : EBUSY);
    case WriteRefusal::kNone:
      break;
  }
  return head;
}

}  // namespace kvx::cli
