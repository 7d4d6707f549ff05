// What the guest tests share: the test VM's disk names and reference tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_record.h"

namespace kvx::vm {

// The device of the VM's disk LABEL ("SATA0", "BAD", ...; "" if the VM has none).
std::string Disk(const std::string& label);
// The value of a variable the harness sets ("" if unset).
std::string Env(const std::string& name);
// Standard output of a shell command run in the guest.
std::string Run(const std::string& command);
// The text after "key" on the first line that contains it, trimmed.
std::string ValueAfter(const std::string& text, const std::string& key);
// The sectors of a harness list: "N" or "N-M", joined with "+".
std::vector<uint64_t> Sectors(const std::string& list);
// Opens the disk at path (for writing when writable) into drive's handle,
// devicePath, bytesPerSector and sectorCount; a fatal failure of the
// calling test when it cannot or its sectors are not of 512 bytes.
void OpenDrive(const std::string& path, bool writable, DriveRecord& drive);

}  // namespace kvx::vm
