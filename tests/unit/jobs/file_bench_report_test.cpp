#include "jobs/file_bench_report.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(FileBenchReport, ExactBytesWithFifteenLinesPerDirection) {
  std::array<int64_t, kFileBenchSizes> read{};
  std::array<int64_t, kFileBenchSizes> write{};
  read[0] = 1234;
  read[14] = int64_t{3} << 32;  // beyond 32 bits
  write[1] = 56;
  const std::string report = FileBenchReport("QEMU HARDDISK", "/mnt/data", "32 KB", read, write);

  std::string expected =
      "Korvex Pro: QEMU HARDDISK 文件基准\r\n\r\n"
      "驱动器/mnt/data\r\n\r\n"
      "文件大小： 32 KB\r\n\r\n"
      "Block size\tRead speed\r\n"
      "0.5 KB\t1234 KB/s\r\n";
  const char* sizes[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096"};
  for (const char* size : sizes) expected += std::string(size) + " KB\t0 KB/s\r\n";
  expected += "8192 KB\t12884901888 KB/s\r\n";
  expected += "\r\n块大小   \t写入速度   \r\n";
  expected += "0.5 KB\t0 KB/s\r\n1 KB\t56 KB/s\r\n";
  for (int k = 2; k < kFileBenchSizes; ++k)
    expected += std::to_string(512 << k >> 10) + " KB\t0 KB/s\r\n";
  EXPECT_EQ(report, expected);
}

TEST(FileBenchReport, FileSizeItems) {
  const char* items[] = {"32 KB", "64 KB", "128 KB", "256 KB", "512 KB", "1 MB", "2 MB", "4 MB",
                         "8 MB",  "16 MB", "32 MB",  "64 MB",  "128 MB", "256 MB", "512 MB"};
  for (int i = 0; i < kFileSizeChoices; ++i) EXPECT_EQ(FileSizeItemText(i), items[i]) << i;
}

}  // namespace
}  // namespace kvx
