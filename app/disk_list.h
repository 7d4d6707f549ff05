// The disk table as text for a terminal (the --list command).
#pragma once

#include <string>

#include "disk/disk_enumeration.h"

namespace kvx {

// The message shown when no disk could be opened.
std::string NoDiskMessage(bool administrator);

// Every listed disk with its identification and volumes.
std::string DiskListText(DiskSystem& system, const DiskTable& table);

}  // namespace kvx
