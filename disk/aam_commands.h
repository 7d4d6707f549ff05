// Automatic Acoustic Management: whether it is on, its levels, a new level.
#pragma once

#include <cstdint>

#include "disk/drive_record.h"
#include "platform/disk_system.h"

namespace kvx {

// True when IDENTIFY DEVICE succeeds and reports AAM enabled (word 86
// bit 9); false without a command when featAam is unknown (no IDENTIFY data).
bool AamIsEnabled(const DriveRecord& record);

// IDENTIFY word 94: the current level in the low byte, the vendor's
// recommended level in the high byte; -1 when IDENTIFY fails; 0 without
// a command when featAam is unknown.
int AamReadLevels(const DriveRecord& record);

// SET FEATURES 42h with the level, then a rescan of the device so the
// kernel picks up the changed identification, then 100 ms. True when the
// command and the rescan succeed; no rescan after a refused command.
bool AamSetLevel(const DriveRecord& record, uint8_t level, DiskSystem& system);

}  // namespace kvx
