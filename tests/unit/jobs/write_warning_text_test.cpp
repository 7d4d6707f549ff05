#include "jobs/write_warning_text.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(WriteWarningText, DeviceLineInMegabytesUpTo1000) {
  const struct {
    uint64_t sectors;
    uint32_t sectorSize;
    const char* line;
  } cases[] = {
      {156301488, 512, "设备: ST380011A (80 GB)"},
      {1953000, 512, "设备: ST380011A (1000 MB)"},
      {1954953, 512, "设备: ST380011A (1 GB)"},
      {32768, 512, "设备: ST380011A (16 MB)"},
      {65536, 4096, "设备: ST380011A (268 MB)"},
      {976754646, 4096, "设备: ST380011A (4001 GB)"},
  };
  for (const auto& c : cases) {
    DriveRecord disk;
    disk.model = "ST380011A";
    disk.sectorCount = c.sectors;
    disk.bytesPerSector = c.sectorSize;
    EXPECT_EQ(c.line, WriteWarningDeviceLine(disk)) << c.sectors << " x " << c.sectorSize;
  }
}

}  // namespace
}  // namespace kvx
