#include "jobs/erase_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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

struct Seen {
  int state;
  int code;
  int detail;
  uint64_t position;
  int32_t errorCount;
  int32_t verifyErrorCount;
  int32_t speedKBps;
  size_t flushes;  // the disk's flushes so far
};

class EraseEngineTest : public ::testing::Test {
 public:
  // A disk of `sectors`; a sparse one keeps no content beyond its first sector.
  void UseDisk(uint64_t sectors, uint32_t sectorSize, bool sparse = false) {
    disk_ = std::make_shared<FakeDisk>(sparse ? 1 : sectors, sectorSize);
    if (sparse) disk_->SetSparseSize(sectors);
    disk_->onTransfer = [this](const FakeDisk::Transfer&) { clock_.AdvanceNanoseconds(kTick); };
    drive_.handle = disk_;
    drive_.sectorCount = sectors;
    drive_.bytesPerSector = sectorSize;
    layout_ = BlockPartition(sectors);
  }
  // Runs method from firstPass to its last pass; the worker's result.
  int Run(int32_t method, int32_t firstPass, bool verify = false) {
    job_ = std::make_unique<EraseJob>();
    job_->drive = &drive_;
    job_->method = method;
    job_->firstPass = job_->currentPass = firstPass;
    job_->lastPass = ErasePasses(method);
    job_->verify = verify;
    job_->blockCount = layout_.blockCount;
    job_->progress = [this](int code, int detail) {
      seen_.push_back({job_->state.load(), code, detail, job_->position, job_->errorCount,
                       job_->verifyErrorCount, job_->speedKBps, disk_->flushes().size()});
      if (onReport) onReport(seen_.back());
    };
    seen_.clear();
    return EraseWorker(job_.get());
  }

  // The reports a run of these passes (and read-back) makes when nothing fails.
  std::vector<std::pair<int, int>> ExpectedReports(int32_t first, int32_t last, bool verify) const {
    std::vector<std::pair<int, int>> reports;
    for (int32_t pass = first; pass <= last; ++pass) {
      reports.push_back({kErasePassStarting, pass});
      for (int32_t i = 0; i < layout_.blockCount; ++i) reports.push_back({kEraseWriting, i});
      reports.push_back({kErasePassFinished, 0});
    }
    if (verify) {
      reports.push_back({kEraseVerifyStarting, 0});
      for (int32_t i = 0; i < layout_.blockCount; ++i) reports.push_back({kEraseVerifying, i});
    }
    reports.push_back({kEraseFinished, 0});
    return reports;
  }
  std::vector<std::pair<int, int>> Reports() const {
    std::vector<std::pair<int, int>> reports;
    for (const Seen& s : seen_) reports.push_back({s.state, s.code});
    return reports;
  }
  // The blocks reported with detail 1 in state.
  std::vector<int> FailedBlocks(int state) const {
    std::vector<int> blocks;
    for (const Seen& s : seen_)
      if (s.state == state && s.detail == 1) blocks.push_back(s.code);
    return blocks;
  }
  std::vector<FakeDisk::Transfer> Writes() const {
    std::vector<FakeDisk::Transfer> writes;
    for (const FakeDisk::Transfer& t : disk_->transfers())
      if (t.write) writes.push_back(t);
    return writes;
  }
  int64_t ByteOf(uint64_t sector) const { return static_cast<int64_t>(sector * drive_.bytesPerSector); }
  void FailWritesIn(int32_t block) {
    disk_->FailWrites(ByteOf(BlockStart(layout_, block)), ByteOf(BlockStart(layout_, block)) + 1);
  }

  ScopedFakeClock clock_;
  std::shared_ptr<FakeDisk> disk_;
  DriveRecord drive_;
  BlockLayout layout_;
  std::unique_ptr<EraseJob> job_;
  std::vector<Seen> seen_;
  std::function<void(const Seen&)> onReport;
};

// Every pass writes the whole disk once, block by block in order, in
// writes of at most 128 sectors that never leave their block, the last
// one ending at the disk's last sector; each pass is flushed before it is
// reported done, and the disk holds the last pass's chunk everywhere.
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
    ASSERT_EQ(1, Run(c.method, c.firstPass, c.verify));
    const int32_t lastPass = ErasePasses(c.method);
    ASSERT_EQ(ExpectedReports(c.firstPass, lastPass, c.verify), Reports());
    EXPECT_EQ(0, job_->errorCount);
    EXPECT_EQ(0, job_->verifyErrorCount);

    const std::vector<FakeDisk::Transfer> writes = Writes();
    const int32_t passes = lastPass - c.firstPass + 1;
    const uint64_t diskBytes = c.sectors * c.sectorSize;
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

    // One flush a pass, right after its last write and before its end.
    ASSERT_EQ(static_cast<size_t>(passes), disk_->flushes().size());
    size_t pass = 0, transfers = 0;
    for (const Seen& s : seen_) {
      if (s.state == kErasePassFinished) {
        EXPECT_EQ(pass + 1, s.flushes);
        ++pass;
      }
    }
    for (size_t k = 0; k < disk_->flushes().size(); ++k) {
      transfers += writes.size() / passes;
      EXPECT_EQ(transfers, disk_->flushes()[k]) << "flush " << k;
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
  onReport = [&](const Seen& s) {
    if (s.state == kErasePassStarting && s.code == 5)
      pass4.assign(disk_->content().begin(), disk_->content().begin() + 128 * 512);
  };
  ASSERT_EQ(1, Run(kEraseDoD, 4));
  ASSERT_EQ(128u * 512, pass4.size());
  EXPECT_EQ(0x29, pass4[0]);
  EXPECT_NE(0, std::memcmp(pass4.data(), disk_->content().data(), 17 * 512));
}

// A failed write ends its block: the block is reported failed and counted
// once a pass, its speed counts only what was written, and the next block
// is written as usual. A write that moved fewer bytes than asked failed.
TEST_F(EraseEngineTest, FailedWritesEndTheirBlockAndAreCountedEveryPass) {
  UseDisk(kLargeBlocks, 512, true);
  FailWritesIn(100);
  FailWritesIn(layout_.blockCount - 1);
  // Only the second write of block 7 fails: its first 128 sectors stand.
  disk_->FailWrites(ByteOf(BlockStart(layout_, 7) + 128), ByteOf(BlockStart(layout_, 7) + 128));
  ASSERT_EQ(1, Run(kEraseDoD, 6));
  const std::vector<int> failed = {7, 100, layout_.blockCount - 1};
  std::vector<int> twice = failed;
  twice.insert(twice.end(), failed.begin(), failed.end());
  EXPECT_EQ(twice, FailedBlocks(kEraseWriting));
  EXPECT_EQ(6, job_->errorCount);
  std::vector<int32_t> passEnds;
  for (const Seen& s : seen_) {
    if (s.state == kErasePassFinished) passEnds.push_back(s.errorCount);
    if (s.state != kEraseWriting) continue;
    // Two writes of a tick each a block: KB × 256; block 7 stopped after
    // 128 sectors, block 100 and the last one at their first write.
    const bool failedAtOnce = s.code == 100 || s.code == layout_.blockCount - 1;
    const uint64_t sectors = s.code == 7 ? 128 : failedAtOnce ? 0 : BlockLength(layout_, s.code);
    EXPECT_EQ(static_cast<int32_t>(sectors * 512 * 256 / 1024), s.speedKBps) << "block " << s.code;
  }
  EXPECT_EQ((std::vector<int32_t>{3, 6}), passEnds);
  // Nothing after a failed write of the same block, the next block from its start.
  const std::vector<FakeDisk::Transfer> writes = Writes();
  for (size_t k = 0; k + 1 < writes.size(); ++k) {
    if (writes[k].offset == ByteOf(BlockStart(layout_, 100))) {
      EXPECT_EQ(ByteOf(BlockStart(layout_, 101)), writes[k + 1].offset);
    }
  }
}

TEST_F(EraseEngineTest, ShortWritesFailTheirBlock) {
  UseDisk(kSmallDisk, 512);
  disk_->SetShortTransfer(4096);
  ASSERT_EQ(1, Run(kEraseZeroFill, 1));
  EXPECT_EQ(static_cast<size_t>(layout_.blockCount), FailedBlocks(kEraseWriting).size());
  EXPECT_EQ(layout_.blockCount, job_->errorCount);
  EXPECT_EQ(static_cast<size_t>(layout_.blockCount), Writes().size());
}

// Data that may still sit in a cache are not erased: a failed flush is
// an error of its pass, known before the pass is reported done.
TEST_F(EraseEngineTest, AFailedFlushIsAnErrorOfItsPass) {
  UseDisk(kSmallDisk, 512);
  disk_->FailFlushes();
  ASSERT_EQ(1, Run(kEraseDoD, 6));
  std::vector<int32_t> passEnds;
  for (const Seen& s : seen_)
    if (s.state == kErasePassFinished) passEnds.push_back(s.errorCount);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), passEnds);
  EXPECT_TRUE(FailedBlocks(kEraseWriting).empty());
}

// A stop is answered after the write in progress, also when it arrives
// while the worker moves between states; nothing more is written, and no
// pass-end is reported for the interrupted pass.
TEST_F(EraseEngineTest, AStopIsAnsweredAfterTheCurrentWrite) {
  const struct {
    const char* when;
    int state;
    int code;
    size_t writesAfter;  // writes after the report that asked to stop
  } cases[] = {
      {"during a block of pass 7", kEraseWriting, 50, 1},
      {"at the end of pass 6", kErasePassFinished, 0, 0},
      {"at the start of pass 7", kErasePassStarting, 7, 0},
      {"at the start of the read-back", kEraseVerifyStarting, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    UseDisk(kSmallDisk, 512);
    size_t writesAtStop = 0;
    int passesStarted = 0;
    onReport = [&](const Seen& s) {
      if (s.state == kErasePassStarting) ++passesStarted;
      const bool passOk = c.state == kErasePassFinished || c.state == kEraseVerifyStarting ||
                          passesStarted == 2;
      if (s.state == c.state && s.code == c.code && passOk && writesAtStop == 0) {
        writesAtStop = Writes().size();
        job_->state = kEraseStopped;
      }
    };
    EXPECT_EQ(0, Run(kEraseDoD, 6, true));
    ASSERT_NE(0u, writesAtStop);
    EXPECT_EQ(writesAtStop + c.writesAfter, Writes().size());
    EXPECT_EQ(kEraseStopped, seen_.back().state);
    EXPECT_EQ(0, seen_.back().code);
    const auto passEnds = std::count_if(seen_.begin(), seen_.end(),
                                        [](const Seen& s) { return s.state == kErasePassFinished; });
    EXPECT_EQ(c.state == kEraseVerifyStarting ? 2 : 1, passEnds);
    EXPECT_EQ(kEraseStopped, job_->state.load());
  }
}

TEST_F(EraseEngineTest, AStopBeforeTheWorkerRanWritesNothing) {
  UseDisk(kSmallDisk, 512);
  job_ = std::make_unique<EraseJob>();
  job_->drive = &drive_;
  job_->lastPass = 1;
  job_->state = kEraseStopped;
  int reports = 0;
  job_->progress = [&](int code, int) {
    ++reports;
    EXPECT_EQ(0, code);
    EXPECT_EQ(kEraseStopped, job_->state.load());
  };
  EXPECT_EQ(0, EraseWorker(job_.get()));
  EXPECT_EQ(1, reports);
  EXPECT_TRUE(disk_->transfers().empty());
}

// The read-back compares every block with the last pass; a block changed
// behind the worker's back or unreadable is reported and counted, the
// others match.
TEST_F(EraseEngineTest, VerificationFindsBlocksThatDifferOrCannotBeRead) {
  const struct {
    const char* what;
    std::function<void(EraseEngineTest&)> tamper;  // between the last pass and the read-back
    std::vector<int> bad;
  } cases[] = {
      {"healthy", [](EraseEngineTest&) {}, {}},
      {"one byte changed in block 7",
       [](EraseEngineTest& t) { t.disk_->content()[t.ByteOf(BlockStart(t.layout_, 7)) + 300] ^= 1; },
       {7}},
      {"the last sector changed",
       [](EraseEngineTest& t) { t.disk_->content().back() ^= 0x80; },
       {static_cast<int>(BlockPartition(kSmallDisk).blockCount) - 1}},
      {"block 9 unreadable",
       [](EraseEngineTest& t) {
         const int64_t at = t.ByteOf(BlockStart(t.layout_, 9));
         t.disk_->FailReads(at, at);
       },
       {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    onReport = [&](const Seen& s) {
      if (s.state == kEraseVerifyStarting) c.tamper(*this);
    };
    ASSERT_EQ(1, Run(kEraseRandomFill, 1, true));
    EXPECT_EQ(c.bad, FailedBlocks(kEraseVerifying));
    EXPECT_EQ(static_cast<int32_t>(c.bad.size()), job_->verifyErrorCount);
    EXPECT_EQ(0, job_->errorCount);
    EXPECT_EQ(kEraseFinished, seen_.back().state);
    EXPECT_TRUE(FailedBlocks(kEraseWriting).empty());
  }
}

TEST_F(EraseEngineTest, ARunThatCannotBeDoneIsRefusedWithoutAWrite) {
  const struct {
    const char* what;
    std::function<void(EraseEngineTest&)> spoil;
  } cases[] = {
      {"no disk", [](EraseEngineTest& t) { t.job_->drive = nullptr; }},
      {"no handle", [](EraseEngineTest& t) { t.drive_.handle.reset(); }},
      {"no sectors", [](EraseEngineTest& t) { t.drive_.sectorCount = 0; }},
      {"no sector size", [](EraseEngineTest& t) { t.drive_.bytesPerSector = 0; }},
      {"256-byte sectors", [](EraseEngineTest& t) { t.drive_.bytesPerSector = 256; }},
      {"128 KB sectors", [](EraseEngineTest& t) { t.drive_.bytesPerSector = 131072; }},
      {"2 GB sectors", [](EraseEngineTest& t) { t.drive_.bytesPerSector = 1u << 31; }},
      {"a first pass beyond the last", [](EraseEngineTest& t) { t.job_->firstPass = 2; }},
      {"a method that does not exist", [](EraseEngineTest& t) { t.job_->method = 9; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    job_ = std::make_unique<EraseJob>();
    job_->drive = &drive_;
    job_->lastPass = 1;
    std::vector<int> states;
    job_->progress = [&](int, int) { states.push_back(job_->state.load()); };
    c.spoil(*this);
    EXPECT_EQ(0, EraseWorker(job_.get()));
    EXPECT_EQ(std::vector<int>{kEraseNotStarted}, states);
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
    int finalState;
  };
  const Case cases[] = {
      {"writing, device removed", false, 500, ENODEV, true, false, kEraseDiskGone},
      {"writing, EIO and the sectors just written fail too", false, 500, EIO, true, false,
       kEraseDiskGone},
      {"writing, no longer listed", false, 500, EIO, false, false, kEraseDiskGone},
      {"reading back, FUSE server gone", true, 2411 + 500, ENOTCONN, true, false, kEraseDiskGone},
      {"in use at the first write", false, 0, 0, true, true, kEraseRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(kSmallDisk, 512);
    if (c.inUse) drive_.handle = std::make_shared<GuardedWriter>(disk_, [] { return true; });
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == c.lostAt) disk_->FailFromNow(c.error, c.attached);
    };
    EXPECT_EQ(0, Run(kEraseZeroFill, 1, c.verify));
    EXPECT_EQ(c.finalState, job_->state.load());
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(c.finalState, seen_.back().state);
    EXPECT_EQ(0, seen_.back().code);
    EXPECT_EQ(0, job_->errorCount);
    EXPECT_EQ(0, job_->verifyErrorCount);
    EXPECT_TRUE(FailedBlocks(kEraseWriting).empty());
    EXPECT_TRUE(FailedBlocks(kEraseVerifying).empty());
    if (c.inUse) {
      EXPECT_EQ(1u, seen_.size()) << "no pass was started";
      EXPECT_TRUE(Writes().empty());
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
  auto sink = std::make_shared<SequentialSink>(kSectors * 512);
  drive_.handle = sink;
  drive_.sectorCount = kSectors;
  drive_.bytesPerSector = 512;
  disk_ = std::make_shared<FakeDisk>(1, 512);  // only counts the flushes in the reports
  layout_ = BlockPartition(kSectors);
  uint64_t lastBlockEnd = 0;
  onReport = [&](const Seen& s) {
    if (s.state == kEraseWriting && s.code == layout_.blockCount - 1) lastBlockEnd = s.position;
  };
  ASSERT_EQ(1, Run(kEraseZeroFill, 1));
  EXPECT_EQ(0, sink->gaps);
  EXPECT_EQ(static_cast<int64_t>(kSectors * 512), sink->end());
  EXPECT_EQ(kSectors * 512, sink->written);
  EXPECT_EQ(kSectors, lastBlockEnd);
  EXPECT_EQ(0, job_->errorCount);
}

}  // namespace
}  // namespace kvx
