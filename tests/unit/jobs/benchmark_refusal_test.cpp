#include "jobs/benchmark_refusal.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

// A disk needs a whole block for each of the 200 transfer-rate samples;
// the message names that size in the disk's own sectors.
TEST(BenchmarkRefusal, DisksBelowOneBlockPerSampleAreRefused) {
  struct Case {
    uint64_t sectors;
    uint32_t bytesPerSector;
    int32_t blockSize;
    const char* message;
  } cases[] = {
      {0, 512, 128, "磁盘太小，无法测试！\n至少需要 12.5 MB。"},
      {200 * 128 - 1, 512, 128, "磁盘太小，无法测试！\n至少需要 12.5 MB。"},
      {200 * 128, 512, 128, ""},
      {200 * 128, 4096, 256, "磁盘太小，无法测试！\n至少需要 200.0 MB。"},
      {200 * 16384 - 1, 512, 16384, "磁盘太小，无法测试！\n至少需要 1600.0 MB。"},
      {200 * 16384, 512, 16384, ""},
      {312581808, 512, 16384, ""},
      {200, 512, 1, ""},  // one sector a sample is enough for every phase
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sectors << " sectors, block " << c.blockSize);
    DriveRecord disk;
    disk.sectorCount = c.sectors;
    disk.bytesPerSector = c.bytesPerSector;
    EXPECT_EQ(c.message, BenchmarkRefusal(disk, c.blockSize));
  }
}

}  // namespace
}  // namespace kvx
