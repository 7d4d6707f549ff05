#include "jobs/erase_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/erase_pattern.h"
#include "platform/guarded_writer.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::ScopedFakeClock;

// 1/512 s a transfer: sums of ticks are exact in binary, so speeds are exact.
constexpr int64_t kTick = 1953125;
// 41,000 sectors: 2,411 blocks of 17 sectors, the last one 30.
constexpr uint64_t kSmallDisk = 41000;
// 330,077 sectors: 2,500 blocks of 132 sectors (128 + 4), the last one 209 (128 + 81).
constexpr uint64_t kLargeBlocks = 330077;

// What a snapshot showed, with the disk's flushes at that moment.
struct Seen {
  int32_t pass;       // CurrentPass
  size_t passes;      // begun
  bool passDone;      // the last one begun
  bool verifying;
  int32_t blocksDone;
  int8_t lastBlock;   // the state of the block done last; kBlockPending at a step's start
  double bytesPerSecond;
  int32_t writeErrors;
  size_t flushes;
};

class EraseEngineTest : public ::testing::Test {
 public:
  // A disk of `sectors`; a sparse one keeps no content beyond its first sector.
  void UseDisk(uint64_t sectors, uint32_t sectorSize, bool sparse = false) {
    disk_ = std::make_shared<FakeDisk>(sparse ? 1 : sectors, sectorSize);
    if (sparse) disk_->SetSparseSize(sectors);
    disk_->onTransfer = [this](const FakeDisk::Transfer&) { clock_.AdvanceNanoseconds(kTick); };
    request_ = EraseRequest{};
    request_.drive.handle = disk_;
    request_.drive.model = "FAKE";
    request_.drive.sectorCount = sectors;
    request_.drive.bytesPerSector = sectorSize;
    layout_ = BlockPartition(sectors);
  }
  // Runs method from firstPass to its last pass, every snapshot seen.
  RunOutcome<EraseResult> Run(int32_t method, int32_t firstPass, bool verify = false) {
    request_.method = method;
    request_.firstPass = firstPass;
    request_.verify = verify;
    seen_.clear();
    RunFeed<EraseResult> feed(
        stop_.get_token(),
        [this](EraseResult r) {
          const int32_t done = r.blocksDone;
          int8_t last = kBlockPending;
          if (done > 0 && !r.blocks.empty() && r.blocks[0] != kBlockPending) {
            last = r.blocks[static_cast<size_t>((done - 1) % layout_.blockCount)];
          }
          seen_.push_back({CurrentPass(r), r.passes.size(), !r.passes.empty() && r.passes.back().done,
                           r.verify.started, done, last, r.blockBytesPerSecond,
                           EraseWriteErrors(r), disk_->flushes().size()});
          if (onSnapshot) onSnapshot(r);
        },
        std::chrono::milliseconds(0));
    return RunErase(request_, feed);
  }

  // The blocks of a step left damaged, from the result's map.
  static std::vector<int> Damaged(const EraseResult& r) {
    std::vector<int> blocks;
    for (size_t k = 0; k < r.blocks.size(); ++k)
      if (r.blocks[k] == kBlockDamaged) blocks.push_back(static_cast<int>(k));
    return blocks;
  }
  std::vector<FakeDisk::Transfer> Writes() const {
    std::vector<FakeDisk::Transfer> writes;
    for (const FakeDisk::Transfer& t : disk_->transfers())
      if (t.write) writes.push_back(t);
    return writes;
  }
  int64_t ByteOf(uint64_t sector) const {
    return static_cast<int64_t>(sector * request_.drive.bytesPerSector);
  }
  void FailWritesIn(int32_t block) {
    disk_->FailWrites(ByteOf(BlockStart(layout_, block)), ByteOf(BlockStart(layout_, block)) + 1);
  }

  ScopedFakeClock clock_;
  std::shared_ptr<FakeDisk> disk_;
  EraseRequest request_;
  BlockLayout layout_;
  std::stop_source stop_;
  std::vector<Seen> seen_;
  std::function<void(const EraseResult&)> onSnapshot;
};

// Every pass writes the whole disk once, block by block in order, in
// writes of at most 128 sectors that never leave their block, the last
// one ending at the disk's last sector; each pass is flushed before it is
// done, and the disk holds the last pass's chunk everywhere.
TEST_F(EraseEngineTest, EveryPassWritesEverySectorOnceAndIsFlushedBeforeItEnds) {
  const struct {
    int32_t method;
    int32_t firstPass;
    uint64_t sectors;
    uint32_t sectorSize;
    bool verify;
  } cases[] = {
      {kEraseZeroFill, 1, kSmallDisk, 512, false},
      {kEraseRandomFill, 1, kSmallDisk, 512, true},
      {kEraseDoD, 5, kLargeBlocks, 512, false},
      {kEraseGutmann, 33, 8200, 4096, true},
      {kEraseDoD, 7, 1000, 512, true},  // fewer sectors than cells: one a block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << kEraseMethods[c.method].name << " from " << c.firstPass
                                    << ", " << c.sectors << " × " << c.sectorSize);
    UseDisk(c.sectors, c.sectorSize);
    std::fill(disk_->content().begin(), disk_->content().end(), 0x5A);
    const RunOutcome<EraseResult> outcome = Run(c.method, c.firstPass, c.verify);
    ASSERT_EQ(RunEnd::kCompleted, outcome.end) << outcome.error.context;
    const EraseResult& r = outcome.result;
    const int32_t lastPass = ErasePasses(c.method);
    const int32_t passes = lastPass - c.firstPass + 1;
    const uint64_t diskBytes = c.sectors * c.sectorSize;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(RunEnd::kCompleted, r.end);
    EXPECT_EQ(c.firstPass, r.firstPass);
    EXPECT_EQ(lastPass, r.lastPass);
    ASSERT_EQ(static_cast<size_t>(passes), r.passes.size());
    for (int32_t k = 0; k < passes; ++k) {
      const ErasePassResult& p = r.passes[static_cast<size_t>(k)];
      EXPECT_EQ(c.firstPass + k, p.number);
      EXPECT_EQ(diskBytes, p.bytes);
      EXPECT_EQ(0, p.errors);
      EXPECT_TRUE(p.done);
      EXPECT_EQ(ErasePatternOf(c.method, p.number).random, p.pattern.random);
      EXPECT_GE(p.seconds, 0);
    }
    EXPECT_EQ(c.verify, r.verify.done);
    EXPECT_EQ(c.verify ? diskBytes : 0, r.verify.bytes);
    EXPECT_EQ(0, r.verify.errors);
    EXPECT_FALSE(DriveInTrouble(r));
    EXPECT_EQ(layout_.blockCount * (passes + (c.verify ? 1 : 0)), r.blocksDone);
    EXPECT_EQ(c.sectors, r.position);
    EXPECT_TRUE(Damaged(r).empty());
    EXPECT_EQ(static_cast<size_t>(layout_.blockCount), r.blocks.size());

    const std::vector<FakeDisk::Transfer> writes = Writes();
    int64_t expected = 0;
    int32_t block = 0;
    for (const FakeDisk::Transfer& w : writes) {
      if (expected == static_cast<int64_t>(diskBytes)) expected = 0, block = 0;
      ASSERT_EQ(expected, w.offset);
      ASSERT_LE(w.length, 128u * c.sectorSize);
      const int64_t blockEnd = ByteOf(BlockStart(layout_, block) + BlockLength(layout_, block));
      ASSERT_LE(w.offset + static_cast<int64_t>(w.length), blockEnd);
      expected += static_cast<int64_t>(w.length);
      if (expected == blockEnd) ++block;
    }
    EXPECT_EQ(static_cast<int64_t>(diskBytes), expected);
    uint64_t written = 0;
    for (const FakeDisk::Transfer& w : writes) written += w.length;
    EXPECT_EQ(passes * diskBytes, written);

    // One flush a pass, right after its last write and before it shows done.
    ASSERT_EQ(static_cast<size_t>(passes), disk_->flushes().size());
    size_t transfers = 0;
    for (size_t k = 0; k < disk_->flushes().size(); ++k) {
      transfers += writes.size() / passes;
      EXPECT_EQ(transfers, disk_->flushes()[k]) << "flush " << k;
    }
    for (const Seen& s : seen_) {
      if (s.passDone && !s.verifying) {
        EXPECT_EQ(s.passes, s.flushes);
      }
    }

    // The last pass's pattern, as its own generator made it.
    LcgGenerator random;
    std::vector<uint8_t> chunk(128 * c.sectorSize);
    for (int32_t p = c.firstPass; p <= lastPass; ++p) ErasePattern(c.method, p, chunk, random);
    for (int32_t i = 0; i < layout_.blockCount; ++i) {
      const uint64_t start = BlockStart(layout_, i), length = BlockLength(layout_, i);
      for (uint64_t s = 0; s < length; s += 128) {
        const size_t bytes = std::min<uint64_t>(128, length - s) * c.sectorSize;
        ASSERT_EQ(0, std::memcmp(chunk.data(), disk_->content().data() + ByteOf(start + s), bytes))
            << "block " << i << " sector " << start + s;
      }
    }
  }
}

// A run's random passes continue one generator: pass 7 of DoD does not
// repeat pass 4.
TEST_F(EraseEngineTest, RandomPassesOfOneRunDiffer) {
  UseDisk(kSmallDisk, 512);
  std::vector<uint8_t> pass4;
  onSnapshot = [&](const EraseResult& r) {
    if (pass4.empty() && CurrentPass(r) == 5)
      pass4.assign(disk_->content().begin(), disk_->content().begin() + 128 * 512);
  };
  ASSERT_EQ(RunEnd::kCompleted, Run(kEraseDoD, 4).end);
  ASSERT_EQ(128u * 512, pass4.size());
  EXPECT_EQ(0x29, pass4[0]);
  EXPECT_NE(0, std::memcmp(pass4.data(), disk_->content().data(), 17 * 512));
}

// A failed write ends its block: the block is damaged and counted once a
// pass, its speed counts only what was written, and the next block is
// written as usual. A write that moved fewer bytes than asked failed.
// The run writes every pass and fails, naming the first failed write.
TEST_F(EraseEngineTest, FailedWritesEndTheirBlockAndAreCountedEveryPass) {
  UseDisk(kLargeBlocks, 512, true);
  FailWritesIn(100);
  FailWritesIn(layout_.blockCount - 1);
  // Only the second write of block 7 fails: its first 128 sectors stand.
  disk_->FailWrites(ByteOf(BlockStart(layout_, 7) + 128), ByteOf(BlockStart(layout_, 7) + 128));
  const RunOutcome<EraseResult> outcome = Run(kEraseDoD, 6);
  EXPECT_EQ(RunEnd::kFailed, outcome.end);
  EXPECT_EQ(EIO, outcome.error.errnum);
  EXPECT_EQ("write at LBA " + std::to_string(BlockStart(layout_, 7) + 128), outcome.error.context);
  const EraseResult& r = outcome.result;
  EXPECT_TRUE(r.finished);
  EXPECT_FALSE(DriveInTrouble(r));
  ASSERT_EQ(2u, r.passes.size());
  const uint64_t unwritten = (BlockLength(layout_, 7) - 128) + BlockLength(layout_, 100) +
                             BlockLength(layout_, layout_.blockCount - 1);
  for (const ErasePassResult& p : r.passes) {
    EXPECT_EQ(3, p.errors);
    EXPECT_TRUE(p.done);
    EXPECT_EQ((kLargeBlocks - unwritten) * 512, p.bytes);
  }
  EXPECT_EQ((std::vector<int>{7, 100, layout_.blockCount - 1}), Damaged(r));
  // Every block's snapshot: two writes of a tick each a block, bytes ×
  // 256 a second; block 7 stopped after 128 sectors, block 100 and the
  // last one at their first write.
  std::vector<int> failed;
  int32_t blocksBefore = 0;
  for (const Seen& s : seen_) {
    // The snapshots of a block, not those of a pass's start or end.
    if (s.blocksDone == blocksBefore) continue;
    blocksBefore = s.blocksDone;
    const int32_t block = (s.blocksDone - 1) % layout_.blockCount;
    if (s.lastBlock == kBlockDamaged) failed.push_back(block);
    const bool failedAtOnce = block == 100 || block == layout_.blockCount - 1;
    const uint64_t sectors = block == 7 ? 128 : failedAtOnce ? 0 : BlockLength(layout_, block);
    EXPECT_EQ(static_cast<double>(sectors * 512 * 256), s.bytesPerSecond) << "block " << block;
  }
  EXPECT_EQ((std::vector<int>{7, 100, layout_.blockCount - 1, 7, 100, layout_.blockCount - 1}),
            failed);
  // Nothing after a failed write of the same block, the next block from its start.
  const std::vector<FakeDisk::Transfer> writes = Writes();
  for (size_t k = 0; k + 1 < writes.size(); ++k) {
    if (writes[k].offset == ByteOf(BlockStart(layout_, 100))) {
      EXPECT_EQ(ByteOf(BlockStart(layout_, 101)), writes[k + 1].offset);
    }
  }
}

// The fast erase writes whole blocks of 132 sectors as single pieces from
// the chunk's pattern laid twice, and sends a block whose piece failed
// through the 128-sector writes: the disk holds the same bytes, the same
// blocks fail in every pass, and the read-back finds the same.
TEST_F(EraseEngineTest, FastEraseLaysTheSameBytesAndFailsTheSameBlocks) {
  struct Case {
    const char* what;
    int32_t method;
    int32_t firstPass;
  };
  const Case cases[] = {
      {"Gutmann's last patterns and random passes", kEraseGutmann, 30},
      {"random fill", kEraseRandomFill, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<uint8_t>> contents;
    std::vector<RunOutcome<EraseResult>> outcomes;
    for (const bool fast : {false, true}) {
      UseDisk(kLargeBlocks, 512);
      FailWritesIn(100);
      // Only the second chunk of block 7 fails: its first 128 sectors are written.
      disk_->FailWrites(ByteOf(BlockStart(layout_, 7) + 128), ByteOf(BlockStart(layout_, 7) + 128));
      // The read-back finds block 9 changed.
      onSnapshot = [&](const EraseResult& r) {
        if (r.verify.started && r.blocksDone == 0) disk_->content()[ByteOf(BlockStart(layout_, 9) + 3)] ^= 1;
      };
      request_.fast = fast;
      outcomes.push_back(Run(c.method, c.firstPass, true));
      onSnapshot = nullptr;
      contents.push_back(disk_->content());
      EXPECT_EQ(fast, outcomes.back().result.fast);
    }
    const EraseResult& slow = outcomes[0].result;
    const EraseResult& fast = outcomes[1].result;
    EXPECT_EQ(outcomes[0].end, outcomes[1].end);
    EXPECT_EQ(outcomes[0].error.context, outcomes[1].error.context);
    EXPECT_TRUE(contents[0] == contents[1]);
    ASSERT_EQ(slow.passes.size(), fast.passes.size());
    for (size_t k = 0; k < slow.passes.size(); ++k) {
      EXPECT_EQ(2, fast.passes[k].errors);
      EXPECT_EQ(slow.passes[k].bytes, fast.passes[k].bytes);
    }
    EXPECT_EQ(slow.verify.errors, fast.verify.errors);
    EXPECT_EQ(slow.verify.firstMismatches, fast.verify.firstMismatches);
    EXPECT_EQ(Damaged(slow), Damaged(fast));
    EXPECT_TRUE(DriveInTrouble(fast));
  }
}

TEST_F(EraseEngineTest, ShortWritesFailTheirBlock) {
  UseDisk(kSmallDisk, 512);
  disk_->SetShortTransfer(4096);
  const RunOutcome<EraseResult> outcome = Run(kEraseZeroFill, 1);
  EXPECT_EQ(RunEnd::kFailed, outcome.end);
  EXPECT_EQ("write at LBA 0", outcome.error.context);
  EXPECT_EQ(static_cast<size_t>(layout_.blockCount), Damaged(outcome.result).size());
  EXPECT_EQ(layout_.blockCount, outcome.result.passes[0].errors);
  EXPECT_EQ(0u, outcome.result.passes[0].bytes);
  EXPECT_EQ(static_cast<size_t>(layout_.blockCount), Writes().size());
}

// Data that may still sit in a cache are not erased: a failed flush is
// an error of its pass, known before the pass is done.
TEST_F(EraseEngineTest, AFailedFlushIsAnErrorOfItsPass) {
  UseDisk(kSmallDisk, 512);
  disk_->FailFlushes();
  const RunOutcome<EraseResult> outcome = Run(kEraseDoD, 6);
  EXPECT_EQ(RunEnd::kFailed, outcome.end);
  EXPECT_EQ("flush after pass 6", outcome.error.context);
  std::vector<int32_t> passEnds;
  for (const Seen& s : seen_)
    if (s.passDone && (passEnds.size() < s.passes)) passEnds.push_back(s.writeErrors);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), passEnds);
  EXPECT_TRUE(Damaged(outcome.result).empty());
}

// A stop is answered after the write in progress, also when it arrives
// between passes; nothing more is written, and the interrupted pass is
// not done.
TEST_F(EraseEngineTest, AStopIsAnsweredAfterTheCurrentWrite) {
  const struct {
    const char* when;
    std::function<bool(const Seen&)> at;
    size_t writesAfter;  // writes after the snapshot that asked to stop
    size_t passesBegun;
    size_t passesDone;
    bool verifying;
  } cases[] = {
      {"during a block of pass 7",
       [](const Seen& s) { return s.pass == 7 && s.blocksDone == 2411 + 51; }, 1, 2, 1, false},
      {"at the end of pass 6", [](const Seen& s) { return s.pass == 6 && s.passDone; }, 0, 1, 1,
       false},
      {"at the start of pass 7", [](const Seen& s) { return s.pass == 7 && s.lastBlock == kBlockPending; },
       0, 2, 1, false},
      {"at the start of the read-back",
       [](const Seen& s) { return s.verifying && s.lastBlock == kBlockPending; }, 0, 2, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    UseDisk(kSmallDisk, 512);
    stop_ = std::stop_source();
    size_t writesAtStop = 0;
    onSnapshot = [&](const EraseResult&) {
      if (writesAtStop == 0 && c.at(seen_.back())) {
        writesAtStop = Writes().size();
        stop_.request_stop();
      }
    };
    const RunOutcome<EraseResult> outcome = Run(kEraseDoD, 6, true);
    EXPECT_EQ(RunEnd::kStopped, outcome.end);
    EXPECT_EQ(RunEnd::kStopped, outcome.result.end);
    EXPECT_FALSE(outcome.result.finished);
    ASSERT_NE(0u, writesAtStop);
    EXPECT_EQ(writesAtStop + c.writesAfter, Writes().size());
    const std::vector<ErasePassResult>& passes = outcome.result.passes;
    EXPECT_EQ(c.passesBegun, passes.size());
    EXPECT_EQ(c.passesDone, static_cast<size_t>(std::count_if(
                                passes.begin(), passes.end(),
                                [](const ErasePassResult& p) { return p.done; })));
    EXPECT_EQ(c.verifying, outcome.result.verify.started);
    EXPECT_FALSE(outcome.result.verify.done);
  }
}

TEST_F(EraseEngineTest, AStopBeforeTheWorkerRanWritesNothing) {
  UseDisk(kSmallDisk, 512);
  stop_.request_stop();
  const RunOutcome<EraseResult> outcome = Run(kEraseZeroFill, 1);
  EXPECT_EQ(RunEnd::kStopped, outcome.end);
  EXPECT_TRUE(outcome.result.passes.empty());
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(disk_->transfers().empty());
}

// The read-back compares every block with the last pass; a block changed
// behind the worker's back or unreadable is damaged and counted, with the
// first LBA in it that differs, the others match.
TEST_F(EraseEngineTest, VerificationFindsBlocksThatDifferOrCannotBeRead) {
  const struct {
    const char* what;
    std::function<void(EraseEngineTest&)> tamper;  // between the last pass and the read-back
    std::vector<int> bad;
    std::vector<uint64_t> lbas;
  } cases[] = {
      {"healthy", [](EraseEngineTest&) {}, {}, {}},
      {"one byte changed in sector 1 of block 7",
       [](EraseEngineTest& t) {
         t.disk_->content()[t.ByteOf(BlockStart(t.layout_, 7) + 1) + 300] ^= 1;
       },
       {7},
       {BlockStart(BlockPartition(kSmallDisk), 7) + 1}},
      {"the last sector changed",
       [](EraseEngineTest& t) { t.disk_->content().back() ^= 0x80; },
       {static_cast<int>(BlockPartition(kSmallDisk).blockCount) - 1},
       {kSmallDisk - 1}},
      {"block 9 unreadable",
       [](EraseEngineTest& t) {
         const int64_t at = t.ByteOf(BlockStart(t.layout_, 9));
         t.disk_->FailReads(at, at);
       },
       {9},
       {BlockStart(BlockPartition(kSmallDisk), 9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    bool tampered = false;
    onSnapshot = [&](const EraseResult& r) {
      if (r.verify.started && !tampered) c.tamper(*this), tampered = true;
    };
    const RunOutcome<EraseResult> outcome = Run(kEraseRandomFill, 1, true);
    ASSERT_EQ(RunEnd::kCompleted, outcome.end);
    const EraseResult& r = outcome.result;
    EXPECT_EQ(c.bad, Damaged(r));
    EXPECT_EQ(static_cast<int32_t>(c.bad.size()), r.verify.errors);
    EXPECT_EQ(c.lbas, r.verify.firstMismatches);
    EXPECT_EQ(!c.bad.empty(), DriveInTrouble(r));
    EXPECT_TRUE(r.verify.done);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(0, r.passes[0].errors);
  }
}

TEST_F(EraseEngineTest, ARunThatCannotBeDoneIsRefusedWithoutAWrite) {
  const struct {
    const char* what;
    std::function<void(EraseRequest&)> spoil;
  } cases[] = {
      {"no handle", [](EraseRequest& r) { r.drive.handle.reset(); }},
      {"no sectors", [](EraseRequest& r) { r.drive.sectorCount = 0; }},
      {"no sector size", [](EraseRequest& r) { r.drive.bytesPerSector = 0; }},
      {"256-byte sectors", [](EraseRequest& r) { r.drive.bytesPerSector = 256; }},
      {"128 KB sectors", [](EraseRequest& r) { r.drive.bytesPerSector = 131072; }},
      {"2 GB sectors", [](EraseRequest& r) { r.drive.bytesPerSector = 1u << 31; }},
      {"a first pass beyond the last", [](EraseRequest& r) { r.firstPass = 2; }},
      {"pass 0", [](EraseRequest& r) { r.firstPass = 0; }},
      {"a method that does not exist", [](EraseRequest& r) { r.method = 9; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    request_.method = kEraseZeroFill;
    request_.firstPass = 1;
    c.spoil(request_);
    std::stop_source stop;
    int snapshots = 0;
    RunFeed<EraseResult> feed(stop.get_token(), [&](EraseResult) { ++snapshots; });
    const RunOutcome<EraseResult> outcome = RunErase(request_, feed);
    EXPECT_EQ(RunEnd::kFailed, outcome.end);
    EXPECT_FALSE(outcome.result.finished);
    EXPECT_TRUE(outcome.result.passes.empty());
    EXPECT_EQ(0, snapshots);
    EXPECT_TRUE(disk_->transfers().empty());
  }
}

// A disk that goes away mid-pass or mid-read-back ends the run as gone,
// with no block counted for it; a writing handle that finds the disk in
// use ends the run before its first pass, with nothing written.
TEST_F(EraseEngineTest, ADiskGoneOrInUseEndsTheRunWithoutFailedBlocks) {
  struct Case {
    const char* what;
    bool verify;
    int lostAt;     // every transfer from this one on fails; 0 never
    int error;
    bool attached;  // what the disk says of itself then
    bool inUse;
    RunEnd end;
  };
  const Case cases[] = {
      {"writing, device removed", false, 500, ENODEV, true, false, RunEnd::kDiskGone},
      {"writing, EIO and the sectors just written fail too", false, 500, EIO, true, false,
       RunEnd::kDiskGone},
      {"writing, no longer listed", false, 500, EIO, false, false, RunEnd::kDiskGone},
      {"reading back, FUSE server gone", true, 2411 + 500, ENOTCONN, true, false,
       RunEnd::kDiskGone},
      {"in use at the first write", false, 0, 0, true, true, RunEnd::kWriteRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    if (c.inUse) request_.drive.handle = std::make_shared<GuardedWriter>(disk_, [] { return true; });
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == c.lostAt) disk_->FailFromNow(c.error, c.attached);
    };
    const RunOutcome<EraseResult> outcome = Run(kEraseZeroFill, 1, c.verify);
    EXPECT_EQ(c.end, outcome.end);
    EXPECT_EQ(c.end, outcome.result.end);
    EXPECT_FALSE(outcome.result.finished);
    EXPECT_EQ(0, EraseWriteErrors(outcome.result));
    EXPECT_EQ(0, outcome.result.verify.errors);
    EXPECT_TRUE(Damaged(outcome.result).empty());
    if (c.inUse) {
      EXPECT_TRUE(outcome.result.passes.empty()) << "no pass was started";
      EXPECT_TRUE(seen_.empty());
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(EBUSY, outcome.error.errnum);
    } else {
      EXPECT_NE(std::string::npos, outcome.error.context.find("LBA")) << outcome.error.context;
    }
  }
}

// Takes writes without keeping them and checks that they follow each
// other without a gap or an overlap: a disk of any size, cheaply.
class SequentialSink : public DiskHandle {
 public:
  explicit SequentialSink(uint64_t bytes) : size_(bytes) {}
  const std::string& Path() const override { return path_; }
  int64_t Seek(int64_t offset) override { return position_ = offset; }
  int64_t Read(void*, size_t) override { return -1; }
  int64_t Write(const void*, size_t length) override {
    if (position_ != end_) ++gaps;
    const int64_t moved = std::min<int64_t>(static_cast<int64_t>(length), size_ - position_);
    position_ += moved;
    end_ = position_;
    written += static_cast<uint64_t>(moved);
    return moved;
  }
  bool Flush() override { return true; }
  bool AcceptsScsiCommands() override { return false; }
  bool ScsiCommand(ScsiRequest&) override { return false; }
  bool QueryProperties(DeviceProperties&) override { return false; }
  int LastError() const override { return 0; }

  int64_t end() const { return end_; }
  uint64_t written = 0;
  int gaps = 0;

 private:
  std::string path_ = "/dev/sink";
  int64_t size_;
  int64_t position_ = 0;
  int64_t end_ = 0;
};

// Sector numbers beyond 2^32: a 4 TB disk is erased to its last sector.
TEST_F(EraseEngineTest, AFourTerabyteDiskIsErasedToItsLastSector) {
  constexpr uint64_t kSectors = 4'000'000'000'000 / 512;
  UseDisk(1, 512);  // only counts the flushes in the snapshots
  auto sink = std::make_shared<SequentialSink>(kSectors * 512);
  request_.drive.handle = sink;
  request_.drive.sectorCount = kSectors;
  layout_ = BlockPartition(kSectors);
  const RunOutcome<EraseResult> outcome = Run(kEraseZeroFill, 1);
  ASSERT_EQ(RunEnd::kCompleted, outcome.end);
  EXPECT_EQ(0, sink->gaps);
  EXPECT_EQ(static_cast<int64_t>(kSectors * 512), sink->end());
  EXPECT_EQ(kSectors * 512, sink->written);
  EXPECT_EQ(kSectors, outcome.result.position);
  EXPECT_EQ(kSectors * 512, outcome.result.passes[0].bytes);
  EXPECT_EQ(0, outcome.result.passes[0].errors);
}

}  // namespace
}  // namespace kvx
