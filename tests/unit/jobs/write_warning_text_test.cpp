#include "jobs/write_warning_text.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(WriteWarningText, DeviceLineInMegabytesUpTo1000) {
  const struct {
    uint64_t sectors;
    const char* line;
  } cases[] = {
      {156301488, "设备: ST380011A (80 GB)"},
      {1953000, "设备: ST380011A (1000 MB)"},
      {1954953, "设备: ST380011A (1 GB)"},
      {32768, "设备: ST380011A (16 MB)"},
  };
  for (const auto& c : cases) {
    DriveRecord disk;
    disk.model = "ST380011A";
    disk.sectorCount = c.sectors;
    EXPECT_EQ(c.line, WriteWarningDeviceLine(disk)) << c.sectors;
  }
}

}  // namespace
}  // namespace kvx
