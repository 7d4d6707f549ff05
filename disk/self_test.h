// The drive's self-tests and logs through its own commands: start or abort
// a self-test, follow it, read the self-test and error logs (ATA through
// the SMART commands and READ LOG EXT, NVMe through its admin commands).
#pragma once

#include <cstdint>

#include "disk/drive_logs.h"
#include "disk/drive_record.h"

namespace kvx {

// An ATA drive's logs; smartData is the 512 bytes of its SMART READ DATA.
// The extended logs where the drive has the general purpose logs and
// 48-bit commands, else the SMART ones.
DriveLogs ReadAtaLogs(const DriveRecord& drive, const uint8_t* smartData);
// An NVMe controller's: its self-tests (none without OACS bit 4), their
// log, and the error log.
DriveLogs ReadNvmeLogs(const DriveRecord& drive);

// The self-test under way now; false when it cannot be read.
bool ReadSelfTestState(const DriveRecord& drive, SelfTestState& state);

// Starts the test or aborts the one under way; false when the drive
// refused or could not be reached (errno in the handle's LastError).
bool SendSelfTestCommand(const DriveRecord& drive, SelfTestCommand command);

}  // namespace kvx
