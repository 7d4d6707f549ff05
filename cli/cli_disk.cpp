#include "cli/cli_disk.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "jobs/disk_list.h"
#include "jobs/exit_status.h"
#include "platform/device_path.h"
#include "platform/mounted_disk.h"

namespace kvx::cli {

namespace {

void Say(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "korvex %.*s: %s\n", static_cast<int>(command.size()), command.data(),
               message.c_str());
}

// Every --device path checked before anything opens one: a FIFO would
// block that open for ever. A path the user may not open is no wrong
// command line: the run fails, saying which rights are missing.
bool PathsUsable(std::string_view command, const CommonOptions& options, std::string_view usage,
                 int& status) {
  for (const std::string& device : options.devices) {
    if (const int reason = DevicePathProblem(device)) {
      if (reason == EACCES || reason == EPERM) {
        Say(command, DevicePathMessage(device, reason));
        status = kExitFailed;
      } else {
        status = UsageError(command, DevicePathMessage(device, reason), usage);
      }
      return false;
    }
  }
  return true;
}

std::unique_ptr<OpenedDisk> Enumerate(std::vector<std::string> devices) {
  auto opened = std::make_unique<OpenedDisk>();
  opened->system = std::make_unique<LinuxDiskSystem>(std::move(devices));
  opened->table = std::make_unique<DiskTable>();
  EnumerateDisks(*opened->system, *opened->table);
  return opened;
}

}  // namespace

std::unique_ptr<OpenedDisk> OpenNamedDisk(std::string_view command, const CommonOptions& options,
                                          std::string_view usage, int& status) {
  status = kExitUsage;
  const bool byNumber = options.diskIndex >= 0;
  if (options.devices.empty() && !byNumber) {
    UsageError(command, "name the disk with --device PATH or --disk N", usage);
    return nullptr;
  }
  if (options.devices.size() + (byNumber ? 1 : 0) > 1) {
    UsageError(command, "name one disk only", usage);
    return nullptr;
  }
  if (!PathsUsable(command, options, usage, status)) return nullptr;

  std::unique_ptr<OpenedDisk> opened = Enumerate(options.devices);
  const int index = byNumber ? options.diskIndex : 0;
  status = kExitNoDisk;
  if (opened->table->count == 0) {
    Say(command, byNumber ? NoDiskMessage(IsUserAdministrator(*opened->system))
                          : options.devices.front() + ": cannot be opened: " +
                                std::strerror(opened->system->LastError()
                                                  ? opened->system->LastError()
                                                  : EACCES));
    return nullptr;
  }
  if (index >= opened->table->count) {
    Say(command, "there is no disk " + std::to_string(index) + " (the machine has " +
                     std::to_string(opened->table->count) + ", from 0; see korvex list)");
    return nullptr;
  }
  opened->drive = &opened->table->records[static_cast<size_t>(index)];
  if (!opened->drive->handle) {
    Say(command, opened->drive->devicePath + ": cannot be opened");
    return nullptr;
  }
  status = kExitDone;
  return opened;
}

std::unique_ptr<OpenedDisk> OpenAllDisks(std::string_view command, const CommonOptions& options,
                                         std::string_view usage, int& status) {
  status = kExitUsage;
  if (options.diskIndex >= 0) {
    UsageError(command, "--disk does not apply here; use --device PATH", usage);
    return nullptr;
  }
  if (!PathsUsable(command, options, usage, status)) return nullptr;
  std::unique_ptr<OpenedDisk> opened = Enumerate(options.devices);
  if (opened->table->count == 0) {
    Say(command, NoDiskMessage(IsUserAdministrator(*opened->system)));
    status = kExitNoDisk;
    return nullptr;
  }
  status = kExitDone;
  return opened;
}

std::unique_ptr<OpenedDisk> OpenMountedVolume(std::string_view command, const CommonOptions& options,
                                              const std::string& mount, std::string_view usage,
                                              std::string& folder, int& status) {
  const auto refuse = [&](const std::string& why) {
    status = UsageError(command, why, usage);
    return nullptr;
  };
  // The mount point as the kernel lists it, whatever way the folder is named.
  char* resolved = realpath(mount.c_str(), nullptr);
  if (!resolved) return refuse(mount + ": " + std::strerror(errno));
  folder = resolved;
  free(resolved);
  const std::string disk = MountedDisk(ReadMountInfo("/proc/self/mountinfo"), folder, SysfsBlockTree());
  if (disk.empty()) return refuse(folder + ": not the mount point of a disk's volume");
  CommonOptions named = options;
  named.devices = {disk};
  std::unique_ptr<OpenedDisk> opened = OpenNamedDisk(command, named, usage, status);
  if (!opened) return nullptr;
  bool listed = false;
  for (const VolumeEntry& volume : opened->drive->volumes) listed |= volume.mountPoint == folder;
  if (!listed) return refuse(folder + ": not where a volume of " + disk + " is mounted");
  return opened;
}

}  // namespace kvx::cli
