// The erase over the VM's disk whose backing fails writes of a few
// sectors: through the kernel's real write, flush and error paths, exactly
// the block that holds them fails, in the pass and in the read-back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

  EraseJob job;
  job.drive = &drive;
  job.method = kEraseRandomFill;
  job.lastPass = ErasePasses(job.method);
  job.blockCount = layout.blockCount;
  job.verify = true;
  std::set<int> failedWrites, failedReadBack;
  int blocks = 0;
  job.progress = [&](int code, int detail) {
    if (job.state == kEraseWriting) ++blocks;
    if (job.state == kEraseWriting && detail) failedWrites.insert(code);
    if (job.state == kEraseVerifying && detail) failedReadBack.insert(code);
  };
  ASSERT_EQ(1, EraseWorker(&job));
  EXPECT_EQ(layout.blockCount, blocks);
  EXPECT_EQ(expected, failedWrites);
  // A pass with a failed flush would count once more.
  EXPECT_EQ(static_cast<int32_t>(expected.size()), job.errorCount);
  EXPECT_EQ(expected, failedReadBack);
  EXPECT_EQ(static_cast<int32_t>(expected.size()), job.verifyErrorCount);
}

}  // namespace
}  // namespace kvx
