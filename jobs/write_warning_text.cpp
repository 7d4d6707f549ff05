#include "jobs/write_warning_text.h"

#include "disk/disk_enumeration.h"

namespace kvx {

std::string WriteWarningDeviceLine(const DriveRecord& disk) {
  return std::string(kDeviceWord) + ": " + DiskComboText(disk);
}

}  // namespace kvx
