// The error scan over the VM's disk whose backing fails reads of a few
// sectors: exactly the blocks that hold one are damaged, each named by its
// first failing 128-sector read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stop_token>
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

  std::stop_source stop;
  int snapshots = 0;
  RunFeed<ScanResult> feed(stop.get_token(), [&](ScanResult) { ++snapshots; });
  const RunOutcome<ScanResult> outcome = RunErrorScan({&drive, false}, feed);
  ASSERT_EQ(RunEnd::kCompleted, outcome.end) << outcome.error.context;
  const ScanResult& result = outcome.result;
  EXPECT_EQ(layout.blockCount, result.blocksDone);
  std::map<int, uint64_t> found;
  for (size_t k = 0; k < result.blocks.size(); ++k) {
    if (result.blocks[k].state != ScanBlockState::kDamaged) continue;
    // A damaged block's reads end at its failed read.
    const ScanBlock& b = result.blocks[k];
    found[static_cast<int>(k)] = b.lba + b.sectorsRead;
  }
  EXPECT_EQ(expected, found);
  std::vector<uint64_t> expectedRows;
  for (const auto& [block, read] : expected) expectedRows.push_back(read);
  EXPECT_EQ(expectedRows, result.failedReads);
  EXPECT_EQ(static_cast<int32_t>(expected.size()), result.blocksDamaged);
  EXPECT_GE(snapshots, static_cast<int>(expected.size())) << "one at each failed read at least";
}

}  // namespace
}  // namespace kvx
