// NVMe admin commands on an open NVMe block or controller device, through
// libnvme's Identify and Get Log Page calls.
#pragma once

#include <cstddef>

#include "platform/disk_handle.h"

namespace kvx {

// The size of the structure a read fills.
size_t NvmeAdminReadSize(NvmeAdminRead command);

// Sends the read on fd: 0 on success, else an errno value (EINVAL for a
// wrong length, EIO for a command the controller completed with an error).
int SendNvmeAdminRead(int fd, NvmeAdminRead command, void* data, size_t length);

}  // namespace kvx
