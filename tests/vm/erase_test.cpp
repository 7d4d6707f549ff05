// The erase over the VM's disk whose backing fails writes of a few
// sectors: through the kernel's real write, flush and error paths, exactly
// the block that holds them fails, in the pass and in the read-back.
#include <gtest/gtest.h>

#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/erase_engine.h"
#include "jobs/erase_pattern.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

TEST(VmErase, BlocksWithFailingWritesAreCountedAndFailTheReadBack) {
  const std::vector<uint64_t> bad = vm::Sectors(vm::Env("KVX_VM_WIPE_WRITE_ERRORS"));
  ASSERT_FALSE(bad.empty()) << "no KVX_VM_WIPE_WRITE_ERRORS";
  const std::string path = vm::Disk("WIPE");
  DriveRecord drive;
  ASSERT_NO_FATAL_FAILURE(vm::OpenDrive(path, true, drive));

  const BlockLayout layout = BlockPartition(drive.sectorCount);
  std::set<int> expected;
  for (uint64_t s : bad)
    expected.insert(static_cast<int>(std::min<uint64_t>(s / layout.blockSectors,
                                                        static_cast<uint64_t>(layout.blockCount - 1))));

  EraseRequest request;
  request.drive = drive;
  request.method = kEraseRandomFill;
  request.verify = true;
  const auto damaged = [](const EraseResult& r) {
    std::set<int> blocks;
    for (size_t k = 0; k < r.blocks.size(); ++k)
      if (r.blocks[k] == kBlockDamaged) blocks.insert(static_cast<int>(k));
    return blocks;
  };
  std::set<int> failedWrites;
  std::stop_source stop;
  // The pass's map as its end shows it, before the read-back starts afresh.
  RunFeed<EraseResult> feed(stop.get_token(), [&](EraseResult r) {
    if (!r.verify.started && !r.passes.empty() && r.passes.back().done) failedWrites = damaged(r);
  });
  const RunOutcome<EraseResult> outcome = RunErase(request, feed);
  // Every pass written, with failed blocks: the erase failed.
  ASSERT_EQ(RunEnd::kFailed, outcome.end) << outcome.error.context;
  ASSERT_TRUE(outcome.result.finished);
  EXPECT_EQ(layout.blockCount * 2, outcome.result.blocksDone);
  EXPECT_EQ(expected, failedWrites);
  // A pass with a failed flush would count once more.
  EXPECT_EQ(static_cast<int32_t>(expected.size()), outcome.result.passes[0].errors);
  EXPECT_EQ(expected, damaged(outcome.result));
  EXPECT_EQ(static_cast<int32_t>(expected.size()), outcome.result.verify.errors);
}

}  // namespace
}  // namespace kvx
