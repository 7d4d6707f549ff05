// The error scan over the VM's disk whose backing fails reads of a few
// sectors: exactly the blocks that hold one are damaged, each named by its
// first failing 128-sector read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jobs/block_partition.h"
#include "jobs/error_scan_engine.h"
#include "platform/linux_disk_handle.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

// The sectors of a harness list: "N" or "N-M", joined with "+".
std::vector<uint64_t> Sectors(const std::string& list) {
  std::vector<uint64_t> sectors;
  std::istringstream in(list);
  for (std::string range; std::getline(in, range, '+');) {
    const size_t dash = range.find('-');
    const uint64_t first = std::stoull(range.substr(0, dash));
    const uint64_t last = dash == std::string::npos ? first : std::stoull(range.substr(dash + 1));
    for (uint64_t s = first; s <= last; ++s) sectors.push_back(s);
  }
  return sectors;
}

TEST(VmErrorScan, DamagedBlocksAreTheOnesHoldingABadSector) {
  const std::vector<uint64_t> bad = Sectors(vm::Env("KVX_VM_SCAN_READ_ERRORS"));
  ASSERT_FALSE(bad.empty()) << "no KVX_VM_SCAN_READ_ERRORS";
  const std::string path = vm::Disk("SCAN");
  int error = 0;
  DriveRecord drive;
  drive.handle = OpenBlockDevice(path, false, &error);
  ASSERT_NE(nullptr, drive.handle) << path << ": " << std::strerror(error);
  DeviceProperties properties;
  ASSERT_TRUE(drive.handle->QueryProperties(properties));
  ASSERT_EQ(512u, properties.logicalBlockSize) << "the bad sectors are 512-byte ones";
  drive.bytesPerSector = properties.logicalBlockSize;
  drive.sectorCount = properties.sizeBytes / properties.logicalBlockSize;

  // What the scan must find: per block, the first 128-sector read that
  // holds a bad sector.
  const BlockLayout layout = BlockPartition(drive.sectorCount);
  ASSERT_GT(layout.blockSectors, uint64_t{kChunkSectors}) << "blocks of more than one read";
  std::map<int, uint64_t> expected;
  for (uint64_t s : bad) {
    const int block = static_cast<int>(
        std::min<uint64_t>(s / layout.blockSectors, static_cast<uint64_t>(layout.blockCount - 1)));
    const uint64_t start = BlockStart(layout, block);
    const uint64_t read = start + (s - start) / kChunkSectors * kChunkSectors;
    if (!expected.count(block) || read < expected[block]) expected[block] = read;
  }

  ErrorScanJob job;
  job.drive = &drive;
  job.blockCount = layout.blockCount;
  job.state = kStateRunning;
  std::map<int, uint64_t> found;
  std::vector<uint64_t> rows;
  int blocks = 0;
  job.progress = [&](int code, int detail) {
    if (job.state != kStateRunning) return;
    if (code == kScanReadFailed) {
      rows.push_back(job.position);
    } else {
      ++blocks;
      if (detail == 1) found[code] = rows.empty() ? 0 : rows.back();
    }
  };
  ASSERT_EQ(1, ErrorScanWorker(&job));
  EXPECT_EQ(layout.blockCount, blocks);
  EXPECT_EQ(expected, found);
  std::vector<uint64_t> expectedRows;
  for (const auto& [block, read] : expected) expectedRows.push_back(read);
  EXPECT_EQ(expectedRows, rows);
  EXPECT_EQ(static_cast<int32_t>(expected.size()), job.damagedCount);
}

}  // namespace
}  // namespace kvx
