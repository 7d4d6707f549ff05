#include "jobs/error_scan_engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "jobs/block_partition.h"
#include "jobs/error_scan_report.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::ScopedFakeClock;

// 1/512 s: sums of ticks are exact in binary, so times come out exact.
constexpr int64_t kTick = 1953125;
constexpr double kTickUs = 1e6 / 512;
constexpr uint32_t kSector = 512;

// What a snapshot showed: how far the scan was and its failed reads.
struct Seen {
  int32_t blocksDone;
  size_t failedReads;
  int32_t blocksDamaged;
  uint64_t position;
  ScanBlockState inProgress;  // of the block after the done ones
};

// A scan of a disk of `sectors` whose content is not stored (it reads as
// zeros), every transfer one tick of the fake clock; every snapshot is
// passed on unless an interval is given.
class ErrorScanTest : public ::testing::Test {
 protected:
  void UseDisk(uint64_t sectors, uint32_t sectorSize = kSector, uint64_t recordSectors = 0) {
    disk_ = std::make_shared<FakeDisk>(1, sectorSize);
    disk_->SetSparseSize(sectors);
    disk_->onTransfer = [this](const FakeDisk::Transfer&) { clock_.AdvanceNanoseconds(kTick); };
    drive_.handle = disk_;
    drive_.model = "FAKE DISK";
    drive_.sectorCount = recordSectors ? recordSectors : sectors;
    drive_.bytesPerSector = sectorSize;
    stop_ = std::stop_source();
    seen_.clear();
  }
  void BadSector(uint64_t sector) {
    const int64_t at = static_cast<int64_t>(sector * drive_.bytesPerSector);
    disk_->FailReads(at, at + drive_.bytesPerSector - 1);
  }
  RunOutcome<ScanResult> Scan(bool quick = false,
                              std::chrono::steady_clock::duration interval = {}, bool fast = false) {
    RunFeed<ScanResult> feed(
        stop_.get_token(),
        [this](ScanResult s) {
          const size_t next = static_cast<size_t>(s.blocksDone);
          seen_.push_back({s.blocksDone, s.failedReads.size(), s.blocksDamaged, s.position,
                           next < s.blocks.size() ? s.blocks[next].state : ScanBlockState::kPending});
          if (onSnapshot) onSnapshot(s);
        },
        interval);
    return RunErrorScan({&drive_, quick, fast}, feed);
  }

  static std::vector<int> DamagedBlocks(const ScanResult& r) {
    std::vector<int> blocks;
    for (size_t k = 0; k < r.blocks.size(); ++k)
      if (r.blocks[k].state == ScanBlockState::kDamaged) blocks.push_back(static_cast<int>(k));
    return blocks;
  }
  // Every block is done and a snapshot was offered after each, in order.
  void ExpectEveryBlock(const RunOutcome<ScanResult>& outcome) const {
    EXPECT_EQ(RunEnd::kCompleted, outcome.end);
    const ScanResult& r = outcome.result;
    ASSERT_EQ(BlockPartition(drive_.sectorCount).blockCount, r.blocksTotal());
    EXPECT_EQ(r.blocksTotal(), r.blocksDone);
    for (const ScanBlock& b : r.blocks) ASSERT_NE(ScanBlockState::kPending, b.state);
    std::vector<int32_t> done;
    for (const Seen& s : seen_)
      if (s.blocksDone > 0 && (done.empty() || s.blocksDone != done.back()))
        done.push_back(s.blocksDone);
    ASSERT_EQ(static_cast<size_t>(r.blocksTotal()), done.size());
    for (int32_t i = 0; i < r.blocksTotal(); ++i) ASSERT_EQ(i + 1, done[static_cast<size_t>(i)]);
  }

  ScopedFakeClock clock_;
  std::shared_ptr<FakeDisk> disk_;
  DriveRecord drive_;
  std::stop_source stop_;
  std::vector<Seen> seen_;
  std::function<void(const ScanResult&)> onSnapshot;
};

// 750,000 sectors: 2,500 blocks of 300 sectors, read as 128 + 128 + 44;
// in quick mode as 128 at the start and 128 from sector 150 on.
TEST_F(ErrorScanTest, DamagedBlocksAndTheFirstFailingReadOfEach) {
  struct Case {
    const char* what;
    bool quick;
    std::vector<uint64_t> bad;
    std::vector<int> damaged;
    std::vector<uint64_t> rows;
  };
  const Case cases[] = {
      {"first sector", false, {0}, {0}, {0}},
      {"in the second read", false, {10 * 300 + 130}, {10}, {10 * 300 + 128}},
      {"two in one block: one row", false, {20 * 300 + 5, 20 * 300 + 260}, {20}, {20 * 300}},
      {"last sector of a block", false, {30 * 300 + 299}, {30}, {30 * 300 + 256}},
      {"last sector of the disk", false, {749999}, {2499}, {749700 + 256}},
      {"several blocks", false, {0, 40 * 300 + 150, 41 * 300}, {0, 40, 41},
       {0, 40 * 300 + 128, 41 * 300}},
      {"quick: first read", true, {10 * 300 + 127}, {10}, {10 * 300}},
      {"quick: second read", true, {40 * 300 + 200}, {40}, {40 * 300 + 150}},
      {"quick: between its reads", true, {50 * 300 + 140}, {}, {}},
      {"quick: after its reads", true, {60 * 300 + 290}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    for (uint64_t sector : c.bad) BadSector(sector);
    const RunOutcome<ScanResult> outcome = Scan(c.quick);
    ExpectEveryBlock(outcome);
    const ScanResult& r = outcome.result;
    EXPECT_EQ(c.damaged, DamagedBlocks(r));
    EXPECT_EQ(c.rows, r.failedReads);
    EXPECT_EQ(static_cast<int32_t>(c.rows.size()), r.blocksDamaged);
    EXPECT_EQ(!c.rows.empty(), DriveInTrouble(r));
    EXPECT_EQ(c.quick, r.quick);
    EXPECT_EQ("FAKE DISK", r.model);
    // A failed read is published at once, its block already damaged but
    // not yet done, the position at that read.
    size_t published = 0;
    for (size_t k = 0; k < seen_.size(); ++k) {
      if (seen_[k].failedReads == (k ? seen_[k - 1].failedReads : 0)) continue;
      ASSERT_LT(published, c.rows.size());
      EXPECT_EQ(c.rows[published], seen_[k].position);
      EXPECT_EQ(ScanBlockState::kDamaged, seen_[k].inProgress);
      EXPECT_EQ(c.damaged[published], seen_[k].blocksDone);
      EXPECT_EQ(static_cast<int32_t>(seen_[k].failedReads), seen_[k].blocksDamaged);
      ++published;
    }
    EXPECT_EQ(c.rows.size(), published);
  }
}

// The fast scan reads pieces of 2,048 sectors (1 MiB) a few at a time and
// reads a block with a failed piece again in 128-sector reads: the same
// map and the same failed reads as the scan one read at a time. Blocks
// of 300 sectors fit in one piece; blocks of 2,600 take two (2,048 + 552).
TEST_F(ErrorScanTest, FastScanGivesTheSameMapAndFailedReads) {
  using Sectors = std::vector<std::pair<uint64_t, uint64_t>>;  // first and last
  struct Case {
    const char* what;
    uint64_t sectors;
    uint32_t sectorSize;
    Sectors bad;        // reads that touch them fail
    Sectors shortened;  // reads that reach them stop before them
  };
  const Case cases[] = {
      {"no bad sector", 750000, 512, {}, {}},
      {"bad sectors in small blocks", 750000, 512,
       {{0, 0}, {3130, 3130}, {6005, 6005}, {6260, 6260}, {749999, 749999}}, {}},
      {"in a block's second piece", 6500000, 512,
       {{7 * 2600 + 2100, 7 * 2600 + 2100}, {8 * 2600 + 2047, 8 * 2600 + 2048}}, {}},
      {"a range over two blocks", 6500000, 512, {{9 * 2600 + 2500, 10 * 2600 + 10}}, {}},
      {"a short read in the first piece", 6500000, 512, {}, {{3 * 2600 + 1000, 3 * 2600 + 1001}}},
      {"sectors of 4096 bytes", 750000, 4096, {{1700, 1700}, {2499 * 300 + 10, 2499 * 300 + 10}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = [&](uint64_t first, uint64_t last) {
      return std::pair<int64_t, int64_t>(static_cast<int64_t>(first * c.sectorSize),
                                         static_cast<int64_t>((last + 1) * c.sectorSize - 1));
    };
    std::vector<RunOutcome<ScanResult>> outcomes;
    for (const bool fast : {false, true}) {
      UseDisk(c.sectors, c.sectorSize);
      for (const auto& [first, last] : c.bad) {
        const auto [from, to] = bytes(first, last);
        disk_->FailReads(from, to);
      }
      for (const auto& [first, last] : c.shortened) {
        const auto [from, to] = bytes(first, last);
        disk_->ShortenReads(from, to);
      }
      outcomes.push_back(Scan(false, {}, fast));
      ExpectEveryBlock(outcomes.back());
      EXPECT_EQ(fast, outcomes.back().result.fast);
    }
    const ScanResult& slow = outcomes[0].result;
    const ScanResult& fast = outcomes[1].result;
    EXPECT_EQ(slow.failedReads, fast.failedReads);
    EXPECT_EQ(DamagedBlocks(slow), DamagedBlocks(fast));
    EXPECT_EQ(slow.blocksDamaged, fast.blocksDamaged);
    EXPECT_EQ(slow.bytesRead, fast.bytesRead);
    for (size_t k = 0; k < slow.blocks.size(); ++k)
      ASSERT_EQ(slow.blocks[k].sectorsRead, fast.blocks[k].sectorsRead) << "block " << k;
    EXPECT_EQ(!c.bad.empty() || !c.shortened.empty(), DriveInTrouble(fast));
  }
}

TEST_F(ErrorScanTest, ReadsCoverEachBlockAndNoneLeavesIt) {
  struct Case {
    const char* what;
    uint64_t sectors;
    uint32_t sectorSize;
    bool quick;
  };
  const Case cases[] = {
      {"blocks of 300", 750000, 512, false},
      {"last block longer by the remainder", 750100, 512, false},
      {"4096-byte sectors", 750100, 4096, false},
      {"one-sector blocks", 1000, 512, false},
      {"quick, one-sector blocks", 1000, 512, true},
      {"quick, blocks shorter than two reads", 2500 * 100 + 7, 512, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(c.sectors, c.sectorSize);
    const RunOutcome<ScanResult> outcome = Scan(c.quick);
    ExpectEveryBlock(outcome);
    const ScanResult& r = outcome.result;
    const BlockLayout layout = BlockPartition(c.sectors);
    const int64_t bytes = c.sectorSize;
    const auto& log = disk_->transfers();
    size_t t = 0;
    uint64_t moved = 0;
    for (int32_t i = 0; i < layout.blockCount; ++i) {
      const ScanBlock& block = r.blocks[static_cast<size_t>(i)];
      ASSERT_EQ(BlockStart(layout, i), block.lba);
      ASSERT_EQ(BlockLength(layout, i), block.sectors);
      const int64_t start = static_cast<int64_t>(block.lba) * bytes;
      const int64_t end = start + static_cast<int64_t>(block.sectors) * bytes;
      int64_t covered = start;
      uint64_t inBlock = 0;
      for (int k = 0; k < (c.quick ? 2 : 1 << 30) && t < log.size(); ++k, ++t) {
        if (log[t].offset >= end) break;
        ASSERT_GE(log[t].offset, start) << "block " << i;
        ASSERT_LE(log[t].offset + static_cast<int64_t>(log[t].length), end) << "block " << i;
        ASSERT_LE(log[t].length, static_cast<size_t>(kChunkSectors) * bytes);
        inBlock += log[t].length;
        if (!c.quick) {
          ASSERT_EQ(covered, log[t].offset) << "block " << i;
          covered += static_cast<int64_t>(log[t].length);
        }
      }
      if (!c.quick) {
        ASSERT_EQ(end, covered) << "block " << i;
      }
      ASSERT_EQ(inBlock, block.sectorsRead * bytes) << "block " << i;
      moved += inBlock;
    }
    EXPECT_EQ(log.size(), t);
    EXPECT_EQ(moved, r.bytesRead);
    EXPECT_EQ(c.sectorSize, r.sectorBytes);
    if (!c.quick) {
      EXPECT_EQ(c.sectors, r.position) << "the scan ends at the last sector";
    }
  }
}

// A block's read time runs up to and with its failed read, and it counts
// only the sectors read before that read.
TEST_F(ErrorScanTest, ReadTimeAndSectorsOfEachBlock) {
  UseDisk(750000);
  BadSector(10 * 300 + 130);
  const RunOutcome<ScanResult> outcome = Scan();
  ASSERT_EQ(RunEnd::kCompleted, outcome.end);
  const ScanBlock& good = outcome.result.blocks[0];
  EXPECT_EQ(3 * kTickUs, good.readUs);
  EXPECT_EQ(300u, good.sectorsRead);
  const ScanBlock& damaged = outcome.result.blocks[10];
  EXPECT_EQ(2 * kTickUs, damaged.readUs);
  EXPECT_EQ(128u, damaged.sectorsRead);
  // 300 sectors (150 KB) in three ticks; 128 sectors (64 KB) in two.
  ScanResult shown = outcome.result;
  shown.blocksDone = 1;
  EXPECT_EQ("25.0 MB/秒", ScanTexts(shown).speed);
  shown.blocksDone = 11;
  EXPECT_EQ("16.0 MB/秒", ScanTexts(shown).speed);
  EXPECT_EQ(uint64_t{750000 - 300 + 128} * kSector, outcome.result.bytesRead);
}

TEST_F(ErrorScanTest, StopIsAnsweredAfterTheNextRead) {
  struct Case {
    const char* what;
    std::vector<uint64_t> bad;
    int32_t blocksDone;     // block 100 done too when its read failed
    size_t lookBack;        // reads of a sector read before, after a failed read
    std::vector<uint64_t> rows;
  };
  const Case cases[] = {
      {"good read", {}, 100, 0, {}},
      {"failed read", {100 * 300 + 3}, 101, 1, {100 * 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    for (uint64_t sector : c.bad) BadSector(sector);
    onSnapshot = [&](const ScanResult& s) {
      if (s.blocksDone == 100) stop_.request_stop();
    };
    const RunOutcome<ScanResult> outcome = Scan();
    EXPECT_EQ(RunEnd::kStopped, outcome.end);
    EXPECT_EQ(c.blocksDone, outcome.result.blocksDone);
    EXPECT_EQ(c.rows, outcome.result.failedReads);
    EXPECT_EQ(c.bad.empty() ? ScanBlockState::kPending : ScanBlockState::kDamaged,
              outcome.result.blocks[100].state);
    EXPECT_EQ(ScanBlockState::kPending, outcome.result.blocks[101].state);
    // Blocks 0-99 and one read of block 100.
    ASSERT_EQ(100u * 3 + 1 + c.lookBack, disk_->transfers().size());
    EXPECT_EQ(100 * 300 * 512, disk_->transfers()[300].offset);
  }
}

// A stop asked for before the worker's thread ran is answered at the first read.
TEST_F(ErrorScanTest, StopBeforeTheFirstReadStands) {
  UseDisk(750000);
  stop_.request_stop();
  const RunOutcome<ScanResult> outcome = Scan();
  EXPECT_EQ(RunEnd::kStopped, outcome.end);
  EXPECT_EQ(1u, disk_->transfers().size());
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(0, outcome.result.blocksDone);
  EXPECT_EQ(2500, outcome.result.blocksTotal());
}

// A read that moves fewer bytes than asked did not read its block whole.
TEST_F(ErrorScanTest, ShortReadCountsAsFailed) {
  struct Case {
    const char* what;
    uint64_t recordSectors;  // what the record says the disk holds
    uint64_t shortFrom;      // sector at which reads stop short; 0 for none
    std::vector<int> damaged;
    std::vector<uint64_t> rows;
  };
  const Case cases[] = {
      {"short read in the middle", 750000, 10 * 300 + 200, {10}, {10 * 300 + 128}},
      // 2,500 blocks of 300 sectors, the last one 400 long from 749,700
      // on: its third read runs past the 750,000 sectors the disk holds.
      {"disk ends before the record says", 750100, 0, {2499}, {749700 + 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000, kSector, c.recordSectors);
    if (c.shortFrom) disk_->ShortenReads(c.shortFrom * kSector, c.shortFrom * kSector + kSector - 1);
    const RunOutcome<ScanResult> outcome = Scan();
    ASSERT_EQ(RunEnd::kCompleted, outcome.end);
    EXPECT_EQ(c.damaged, DamagedBlocks(outcome.result));
    EXPECT_EQ(c.rows, outcome.result.failedReads);
  }
}

// 2^34 sectors (8 TiB): positions beyond 32 bits, and the last block ends
// at the last sector. Every block but the last fails at its first read,
// so the fake reads only the last block whole; the feed passes a snapshot
// at every failed read, but no more than every 50 ms after blocks.
TEST_F(ErrorScanTest, LargeDiskScansToItsLastSector) {
  constexpr uint64_t kSectors = uint64_t{1} << 34;
  UseDisk(kSectors);
  const BlockLayout layout = BlockPartition(kSectors);
  const uint64_t lastStart = BlockStart(layout, layout.blockCount - 1);
  disk_->FailReads(0, static_cast<int64_t>(lastStart * kSector) - 1);
  const auto started = std::chrono::steady_clock::now();
  const RunOutcome<ScanResult> outcome = Scan(false, kSnapshotInterval);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(RunEnd::kCompleted, outcome.end);
  const ScanResult& r = outcome.result;
  EXPECT_EQ(r.blocksTotal(), r.blocksDone);

  ASSERT_EQ(static_cast<size_t>(layout.blockCount - 1), r.failedReads.size());
  EXPECT_EQ(uint64_t{2000} * layout.blockSectors, r.failedReads[2000]);
  EXPECT_GT(r.failedReads[2000], uint64_t{1} << 32);
  EXPECT_EQ(layout.blockCount - 1, r.blocksDamaged);
  // One snapshot a failed read; the blocks' offers pass at most one an interval.
  size_t published = 0;
  for (size_t k = 0; k < seen_.size(); ++k)
    published += seen_[k].failedReads > (k ? seen_[k - 1].failedReads : 0);
  EXPECT_EQ(static_cast<size_t>(layout.blockCount - 1), published);
  EXPECT_LE(seen_.size() - published, static_cast<size_t>(took / kSnapshotInterval) + 1);
  const FakeDisk::Transfer& last = disk_->transfers().back();
  EXPECT_EQ(static_cast<int64_t>(kSectors * kSector), last.offset + static_cast<int64_t>(last.length));
  EXPECT_EQ(kSectors, r.position);
  EXPECT_EQ(ScanBlockState::kGood, r.blocks.back().state) << "the last block is good";
  EXPECT_EQ((kSectors - lastStart) * kSector, r.bytesRead);
}

// A disk that goes away mid-scan ends the scan as gone: the read that
// found it gone is no failed read, and nothing after it is scanned. A disk
// whose every sector from the middle on fails, while one read before still
// reads, is a damaged disk, scanned to its end.
TEST_F(ErrorScanTest, ADiskThatGoesAwayEndsTheScanWithoutDamagedBlocks) {
  struct Case {
    const char* what;
    int error;
    bool attached;
    bool quick;
  };
  const Case cases[] = {
      {"FUSE server gone", ENOTCONN, true, false},
      {"a loop device whose file is gone says EIO everywhere", EIO, true, false},
      {"quick scan, no longer listed", EIO, false, true},
      {"device removed", ENODEV, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == 1000) disk_->FailFromNow(c.error, c.attached);
    };
    const RunOutcome<ScanResult> outcome = Scan(c.quick);
    EXPECT_EQ(RunEnd::kDiskGone, outcome.end);
    EXPECT_EQ(c.error, outcome.error.errnum);
    EXPECT_EQ("read at LBA " + std::to_string(outcome.result.position), outcome.error.context);
    const ScanResult& r = outcome.result;
    EXPECT_TRUE(r.failedReads.empty());
    EXPECT_TRUE(DamagedBlocks(r).empty());
    EXPECT_FALSE(DriveInTrouble(r));
    EXPECT_LT(r.blocksDone, r.blocksTotal()) << "the scan ended there";
    EXPECT_EQ(ScanBlockState::kPending, r.blocks[static_cast<size_t>(r.blocksDone)].state);
  }

  UseDisk(750000);
  disk_->FailReads(int64_t{1250} * 300 * kSector, int64_t{750000} * kSector);
  const RunOutcome<ScanResult> outcome = Scan();
  ExpectEveryBlock(outcome);
  EXPECT_EQ(1250, outcome.result.blocksDamaged);
  EXPECT_DOUBLE_EQ(0.5, outcome.result.damagedShare());
}

TEST_F(ErrorScanTest, NothingToScanFailsWithoutReading) {
  struct Case {
    const char* what;
    bool handle;
    uint64_t sectors;
    uint32_t sectorSize;
  };
  const Case cases[] = {{"no handle", false, 750000, 512},
                        {"no sector", true, 0, 512},
                        {"256-byte sectors", true, 750000, 256},
                        {"128 KB sectors", true, 750000, 131072},
                        {"2 GB sectors", true, 750000, 1u << 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    drive_.sectorCount = c.sectors;
    drive_.bytesPerSector = c.sectorSize;
    if (!c.handle) drive_.handle.reset();
    const RunOutcome<ScanResult> outcome = Scan();
    EXPECT_EQ(RunEnd::kFailed, outcome.end);
    EXPECT_FALSE(outcome.error.context.empty());
    EXPECT_TRUE(seen_.empty());
    EXPECT_TRUE(disk_->transfers().empty());
    EXPECT_EQ(0, outcome.result.blocksDone);
  }
  const RunOutcome<ScanResult> none = [] {
    RunFeed<ScanResult> feed(std::stop_token{}, {});
    return RunErrorScan({nullptr, false}, feed);
  }();
  EXPECT_EQ(RunEnd::kFailed, none.end);
  EXPECT_EQ(0, none.result.blocksTotal());
}

}  // namespace
}  // namespace kvx
