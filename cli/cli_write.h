// What korvex's writing commands (erase, the profiles' writes on a disk)
// share: the name the user types to confirm and why a disk is not written.
#pragma once

#include <string>
#include <string_view>

#include "disk/drive_record.h"
#include "jobs/write_access.h"

namespace kvx::cli {

// What the user types to confirm: the serial number, or the device's own
// name where the disk has none.
std::string ConfirmationName(const DriveRecord& disk);

// "PATH is not <done>: " and why the write access was refused.
std::string RefusalText(const WriteAccess& access, const DriveRecord& disk, std::string_view done);

}  // namespace kvx::cli
