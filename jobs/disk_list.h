// The disk table as text for a terminal (the --list command).
#pragma once

#include <string>

#include "disk/disk_enumeration.h"

namespace kvx {

// The message shown when no disk could be opened.
std::string NoDiskMessage(bool administrator);

// Why a --device path is refused: the path and what failed, from the
// errno-like reason of DevicePathProblem ("/x: No such file or directory").
std::string DevicePathMessage(const std::string& path, int reason);

// Every listed disk with its identification and volumes.
std::string DiskListText(DiskSystem& system, const DiskTable& table);

}  // namespace kvx
