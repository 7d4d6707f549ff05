// The error scan over the VM's disk whose backing fails reads of a few
// sectors: exactly the blocks that hold one are damaged, each named by its
// first failing 128-sector read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "jobs/block_partition.h"
#include "jobs/error_scan_engine.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

TEST(VmErrorScan, DamagedBlocksAreTheOnesHoldingABadSector) {
  const std::vector<uint64_t> bad = vm::Sectors(vm::Env("KVX_VM_SCAN_READ_ERRORS"));
  ASSERT_FALSE(bad.empty()) << "no KVX_VM_SCAN_READ_ERRORS";
  const std::string path = vm::Disk("SCAN");
  DriveRecord drive;
  ASSERT_NO_FATAL_FAILURE(vm::OpenDrive(path, false, drive));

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
