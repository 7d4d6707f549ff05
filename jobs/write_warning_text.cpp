#include "jobs/write_warning_text.h"

#include "disk/disk_enumeration.h"

namespace kvx {

std::string WriteWarningDeviceLine(const DriveRecord& disk, Wording tr) {
  return tr(kDeviceWord) + ": " + DiskComboText(disk);
}

}  // namespace kvx
