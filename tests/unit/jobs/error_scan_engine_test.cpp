#include "jobs/error_scan_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "jobs/block_partition.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::ScopedFakeClock;

// 1/512 s: sums of ticks are exact in binary, so speeds come out exact.
constexpr int64_t kTick = 1953125;
constexpr uint32_t kSector = 512;

struct Message {
  int code;
  int detail;
  int state;
  uint64_t position;
  int32_t damagedCount;
  int32_t speedKBps;
};

// A scan of a disk of `sectors` whose content is not stored (it reads as
// zeros), every transfer one tick of the fake clock.
class ErrorScanTest : public ::testing::Test {
 protected:
  void UseDisk(uint64_t sectors, uint32_t sectorSize = kSector, uint64_t recordSectors = 0) {
    disk_ = std::make_shared<FakeDisk>(1, sectorSize);
    disk_->SetSparseSize(sectors);
    disk_->onTransfer = [this](const FakeDisk::Transfer&) { clock_.AdvanceNanoseconds(kTick); };
    drive_.handle = disk_;
    drive_.sectorCount = recordSectors ? recordSectors : sectors;
    drive_.bytesPerSector = sectorSize;
    job_ = std::make_unique<ErrorScanJob>();
    job_->drive = &drive_;
    job_->blockCount = BlockPartition(drive_.sectorCount).blockCount;
    job_->state = kStateRunning;
    job_->progress = [this](int code, int detail) {
      messages_.push_back({code, detail, job_->state.load(), job_->position, job_->damagedCount,
                           job_->speedKBps});
      if (onMessage) onMessage(messages_.back());
    };
    messages_.clear();
  }
  void BadSector(uint64_t sector) {
    const int64_t at = static_cast<int64_t>(sector * drive_.bytesPerSector);
    disk_->FailReads(at, at + drive_.bytesPerSector - 1);
  }

  // The blocks reported damaged, and the sector each failed read named.
  std::vector<int> DamagedBlocks() const {
    std::vector<int> blocks;
    for (size_t k = 0; k + 1 < messages_.size(); ++k)
      if (messages_[k].code >= 0 && messages_[k].detail == 1) blocks.push_back(messages_[k].code);
    return blocks;
  }
  std::vector<uint64_t> FailedReads() const {
    std::vector<uint64_t> sectors;
    for (const Message& m : messages_)
      if (m.code == kScanReadFailed) sectors.push_back(m.position);
    return sectors;
  }
  // Every block is reported once, in order, and the last report ends the run.
  void ExpectEveryBlockThenTheEnd() const {
    std::vector<int> blocks;
    for (size_t k = 0; k + 1 < messages_.size(); ++k)
      if (messages_[k].code >= 0) blocks.push_back(messages_[k].code);
    ASSERT_EQ(static_cast<size_t>(job_->blockCount), blocks.size());
    for (int i = 0; i < job_->blockCount; ++i) ASSERT_EQ(i, blocks[i]);
    EXPECT_EQ(0, messages_.back().code);
    EXPECT_EQ(kStateCompleted, messages_.back().state);
  }

  ScopedFakeClock clock_;
  std::shared_ptr<FakeDisk> disk_;
  DriveRecord drive_;
  std::unique_ptr<ErrorScanJob> job_;
  std::vector<Message> messages_;
  std::function<void(const Message&)> onMessage;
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
    job_->quick = c.quick;
    for (uint64_t sector : c.bad) BadSector(sector);
    EXPECT_EQ(1, ErrorScanWorker(job_.get()));
    ExpectEveryBlockThenTheEnd();
    EXPECT_EQ(c.damaged, DamagedBlocks());
    EXPECT_EQ(c.rows, FailedReads());
    EXPECT_EQ(static_cast<int32_t>(c.rows.size()), job_->damagedCount);
    // The failed read is reported before it is counted.
    for (size_t k = 0; k < messages_.size(); ++k) {
      if (messages_[k].code == kScanReadFailed) {
        EXPECT_EQ(messages_[k + 1].damagedCount, messages_[k].damagedCount + 1);
      }
    }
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
    job_->quick = c.quick;
    ASSERT_EQ(1, ErrorScanWorker(job_.get()));
    ExpectEveryBlockThenTheEnd();
    const BlockLayout layout = BlockPartition(c.sectors);
    const int64_t bytes = c.sectorSize;
    const auto& log = disk_->transfers();
    size_t t = 0;
    for (int32_t i = 0; i < layout.blockCount; ++i) {
      const int64_t start = static_cast<int64_t>(BlockStart(layout, i)) * bytes;
      const int64_t end = start + static_cast<int64_t>(BlockLength(layout, i)) * bytes;
      int64_t covered = start;
      for (int k = 0; k < (c.quick ? 2 : 1 << 30) && t < log.size(); ++k, ++t) {
        if (log[t].offset >= end) break;
        ASSERT_GE(log[t].offset, start) << "block " << i;
        ASSERT_LE(log[t].offset + static_cast<int64_t>(log[t].length), end) << "block " << i;
        ASSERT_LE(log[t].length, static_cast<size_t>(kChunkSectors) * bytes);
        if (!c.quick) {
          ASSERT_EQ(covered, log[t].offset) << "block " << i;
          covered += static_cast<int64_t>(log[t].length);
        }
      }
      if (!c.quick) {
        ASSERT_EQ(end, covered) << "block " << i;
      }
    }
    EXPECT_EQ(log.size(), t);
    if (!c.quick) {
      EXPECT_EQ(c.sectors, job_->position) << "the scan ends at the last sector";
    }
  }
}

// Speed of a block: the bytes read over its time, so a damaged block
// counts only what it read before its failed read.
TEST_F(ErrorScanTest, SpeedCountsTheBytesReadInTheBlock) {
  UseDisk(750000);
  BadSector(10 * 300 + 130);
  ASSERT_EQ(1, ErrorScanWorker(job_.get()));
  // 300 sectors (150 KB) in three ticks; 128 sectors (64 KB) in two.
  EXPECT_EQ(25600, messages_[0].speedKBps);
  const Message* block10 = nullptr;
  for (const Message& m : messages_)
    if (m.code == 10) block10 = &m;
  ASSERT_NE(nullptr, block10);
  EXPECT_EQ(16384, block10->speedKBps);
}

TEST_F(ErrorScanTest, StopIsAnsweredAfterTheNextRead) {
  struct Case {
    const char* what;
    std::vector<uint64_t> bad;
    std::vector<int> lastCodes;  // the reports after block 99's
    size_t lookBack;             // reads of a sector read before, after a failed read
  };
  const Case cases[] = {
      {"good read", {}, {0}, 0},
      {"failed read", {100 * 300 + 3}, {kScanReadFailed, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    for (uint64_t sector : c.bad) BadSector(sector);
    size_t stopAt = 0;
    onMessage = [&](const Message& m) {
      if (m.code == 99) {
        job_->state = kStateStopRequested;
        stopAt = messages_.size();
      }
    };
    EXPECT_EQ(0, ErrorScanWorker(job_.get()));
    EXPECT_EQ(kStateStopRequested, job_->state.load());
    ASSERT_GT(stopAt, 0u);
    std::vector<int> after;
    for (size_t k = stopAt; k < messages_.size(); ++k) after.push_back(messages_[k].code);
    EXPECT_EQ(c.lastCodes, after);
    EXPECT_EQ(kStateStopRequested, messages_.back().state);
    // Blocks 0-99 and one read of block 100.
    ASSERT_EQ(100u * 3 + 1 + c.lookBack, disk_->transfers().size());
    EXPECT_EQ(100 * 300 * 512, disk_->transfers()[300].offset);
  }
}

// A stop the page asked for before the worker's thread ran is kept.
TEST_F(ErrorScanTest, StopBeforeTheFirstReadStands) {
  UseDisk(750000);
  job_->state = kStateStopRequested;
  EXPECT_EQ(0, ErrorScanWorker(job_.get()));
  EXPECT_EQ(1u, disk_->transfers().size());
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(kStateStopRequested, messages_.back().state);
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
    ASSERT_EQ(1, ErrorScanWorker(job_.get()));
    EXPECT_EQ(c.damaged, DamagedBlocks());
    EXPECT_EQ(c.rows, FailedReads());
  }
}

// 2^34 sectors (8 TiB): positions beyond 32 bits, and the last block ends
// at the last sector. Every block but the last fails at its first read,
// so the fake reads only the last block whole.
TEST_F(ErrorScanTest, LargeDiskScansToItsLastSector) {
  constexpr uint64_t kSectors = uint64_t{1} << 34;
  UseDisk(kSectors);
  const BlockLayout layout = BlockPartition(kSectors);
  const uint64_t lastStart = BlockStart(layout, layout.blockCount - 1);
  disk_->FailReads(0, static_cast<int64_t>(lastStart * kSector) - 1);
  ASSERT_EQ(1, ErrorScanWorker(job_.get()));
  ExpectEveryBlockThenTheEnd();

  const std::vector<uint64_t> rows = FailedReads();
  ASSERT_EQ(static_cast<size_t>(layout.blockCount - 1), rows.size());
  EXPECT_EQ(uint64_t{2000} * layout.blockSectors, rows[2000]);
  EXPECT_GT(rows[2000], uint64_t{1} << 32);
  EXPECT_EQ(layout.blockCount - 1, job_->damagedCount);
  const FakeDisk::Transfer& last = disk_->transfers().back();
  EXPECT_EQ(static_cast<int64_t>(kSectors * kSector), last.offset + static_cast<int64_t>(last.length));
  EXPECT_EQ(kSectors, job_->position);
  EXPECT_EQ(0, messages_[messages_.size() - 2].detail) << "the last block is good";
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
    job_->quick = c.quick;
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == 1000) disk_->FailFromNow(c.error, c.attached);
    };
    EXPECT_EQ(0, ErrorScanWorker(job_.get()));
    EXPECT_EQ(kStateDiskGone, job_->state.load());
    EXPECT_EQ(kStateDiskGone, messages_.back().state);
    EXPECT_TRUE(FailedReads().empty());
    EXPECT_TRUE(DamagedBlocks().empty());
    EXPECT_EQ(0, job_->damagedCount);
    EXPECT_LT(messages_.size(), static_cast<size_t>(job_->blockCount)) << "the scan ended there";
  }

  UseDisk(750000);
  disk_->FailReads(int64_t{1250} * 300 * kSector, int64_t{750000} * kSector);
  EXPECT_EQ(1, ErrorScanWorker(job_.get()));
  ExpectEveryBlockThenTheEnd();
  EXPECT_EQ(1250, job_->damagedCount);
}

TEST_F(ErrorScanTest, NothingToScanFailsWithoutReading) {
  struct Case {
    const char* what;
    bool handle;
    int32_t blockCount;
    uint32_t sectorSize;
  };
  const Case cases[] = {{"no handle", false, 2500, 512},       {"no block", true, 0, 512},
                        {"256-byte sectors", true, 2500, 256}, {"128 KB sectors", true, 2500, 131072},
                        {"2 GB sectors", true, 2500, 1u << 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(750000);
    drive_.bytesPerSector = c.sectorSize;
    if (!c.handle) drive_.handle.reset();
    job_->blockCount = c.blockCount;
    EXPECT_EQ(0, ErrorScanWorker(job_.get()));
    EXPECT_EQ(kStateFailed, job_->state.load());
    ASSERT_EQ(1u, messages_.size());
    EXPECT_EQ(kStateFailed, messages_[0].state);
    EXPECT_TRUE(disk_->transfers().empty());
  }
}

}  // namespace
}  // namespace kvx
