// The disk a korvex subcommand works on, named by --device PATH or by its
// number in the machine's disk table (--disk N, as `korvex list` counts).
#pragma once

#include <memory>
#include <string_view>

#include "cli/cli_options.h"
#include "disk/disk_enumeration.h"
#include "platform/linux_disk_system.h"

namespace kvx::cli {

struct OpenedDisk {
  std::unique_ptr<LinuxDiskSystem> system;
  std::unique_ptr<DiskTable> table;
  DriveRecord* drive = nullptr;  // in table; its handle is open
};

// Opens the one disk the options name, identified and with its volumes.
// On failure prints why ("korvex NAME: ...") and sets status: 2 for a
// command line naming none, several or a path that is no disk (a FIFO, a
// directory, nothing), 3 for a disk that cannot be opened or a number the
// table does not have.
std::unique_ptr<OpenedDisk> OpenNamedDisk(std::string_view command, const CommonOptions& options,
                                          std::string_view usage, int& status);

// The disk whose volume is mounted at mount (as the File Benchmark tab's
// drive list has them), with folder the mount point as the kernel lists
// it; status as OpenNamedDisk, 2 for a folder that is no such mount point.
std::unique_ptr<OpenedDisk> OpenMountedVolume(std::string_view command, const CommonOptions& options,
                                              const std::string& mount, std::string_view usage,
                                              std::string& folder, int& status);

// The disks of the machine, or exactly those named with --device (all
// checked first); status as OpenNamedDisk, 3 when none can be opened.
std::unique_ptr<OpenedDisk> OpenAllDisks(std::string_view command, const CommonOptions& options,
                                         std::string_view usage, int& status);

}  // namespace kvx::cli
