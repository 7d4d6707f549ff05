// NVMe admin commands on an open NVMe block or controller device, through
// libnvme's Identify and Get Log Page calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/disk_handle.h"

namespace kvx {

// Whether length bytes are what the read fills: the structure's size, or
// for the error log a whole number of entries (1 to 256).
bool NvmeAdminReadFits(NvmeAdminRead command, size_t length);

// Sends the read on fd: 0 on success, else an errno value (EINVAL for a
// wrong length, EIO for a command the controller completed with an error).
int SendNvmeAdminRead(int fd, NvmeAdminRead command, void* data, size_t length);

// Sends Device Self-test with code to every namespace on fd; the same
// results as SendNvmeAdminRead.
int SendNvmeDeviceSelfTest(int fd, uint8_t code);

}  // namespace kvx
