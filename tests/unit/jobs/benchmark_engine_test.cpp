#include "jobs/benchmark_engine.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "jobs/lcg_generator.h"
#include "platform/guarded_writer.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;
using test::ScopedFakeClock;

// 1/512 s: sums of ticks are exact in binary, so rates come out exact.
constexpr int64_t kTick = 1953125;

constexpr int32_t kLargestRate = std::numeric_limits<int32_t>::max();

struct Message {
  int code;
  int detail;
  int state;
  int count;         // rateCount or accessCount while the message is handled
  size_t heapInUse;  // bytes the process has allocated at that moment
};

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A benchmark run on a fake disk of recordSectors that stores only its
// first fakeSectors (the rest reads as zeros).
class BenchmarkEngineTest : public ::testing::Test {
 protected:
  void UseDisk(uint64_t fakeSectors, uint32_t sectorSize, uint64_t recordSectors = 0) {
    auto disk = std::make_shared<FakeDisk>(fakeSectors, sectorSize);
    if (recordSectors) disk->SetSparseSize(recordSectors);
    UseFake(disk, recordSectors ? recordSectors : fakeSectors, sectorSize);
  }

  // A record of sectors over a fake that may hold more or less than that.
  void UseFake(std::shared_ptr<FakeDisk> disk, uint64_t sectors, uint32_t sectorSize) {
    disk_ = std::move(disk);
    context_ = std::make_unique<BenchmarkContext>();
    context_->disk.handle = disk_;
    context_->disk.sectorCount = sectors;
    context_->disk.bytesPerSector = sectorSize;
    context_->mode = kModeRead;
    context_->testTime = 1000.0;
    context_->blockSize = 128;
    messages_.reserve(2000);
    context_->progress = [this](int code, int detail) {
      const int count = code == kAccessTimePhase ? context_->accessCount : context_->rateCount;
      messages_.push_back({code, detail, context_->state.load(), count, HeapInUse()});
      if (onMessage) onMessage(messages_.back());
    };
  }

  // Every transfer of length bytes (of any length with 0) takes ns on the
  // fake clock.
  void TransfersTake(size_t length, int64_t ns) {
    disk_->onTransfer = [this, length, ns](const FakeDisk::Transfer& t) {
      if (length == 0 || t.length == length) clock_.AdvanceNanoseconds(ns);
    };
  }

  size_t BlockBytes() const {
    return static_cast<size_t>(context_->blockSize) * context_->disk.bytesPerSector;
  }

  // Blocks moved by each transfer-rate sample, from the transfer log: the
  // warm-up comes first, then each sample after its one-sector positioning.
  std::vector<int> BlocksPerSample() const {
    std::vector<int> samples{0};
    const auto& log = disk_->transfers();
    for (size_t k = 1; k < log.size(); ++k) {
      if (log[k].length == BlockBytes())
        ++samples.back();
      else
        samples.push_back(0);
    }
    return samples;
  }

  ScopedFakeClock clock_;
  std::shared_ptr<FakeDisk> disk_;
  std::unique_ptr<BenchmarkContext> context_;
  std::vector<Message> messages_;
  std::function<void(const Message&)> onMessage;
};

TEST(LcgGenerator, FirstOutputsFromOne) {
  LcgGenerator generator;
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(expected, generator.Next());
}

TEST_F(BenchmarkEngineTest, TransferRateReportsEverySampleThenCompletion) {
  UseDisk(200 * 4 * 128, 512);  // four blocks per segment
  TransfersTake(BlockBytes(), kTick);
  ASSERT_EQ(1, TransferRateWorker(context_.get()));

  ASSERT_EQ(201u, messages_.size());
  for (int i = 0; i < kRateSamples; ++i) {
    EXPECT_EQ(kTransferRatePhase, messages_[i].code);
    EXPECT_EQ(0, messages_[i].detail);
    EXPECT_EQ(kStateRunning, messages_[i].state);
    EXPECT_EQ(i, messages_[i].count) << "rateCount grows after the message";
    EXPECT_EQ(32768, context_->rates[i]) << "4 × 64 KB in 4 ticks";
  }
  EXPECT_EQ(kStateCompleted, messages_.back().state);
  EXPECT_EQ(kRateSamples, context_->rateCount);
  EXPECT_EQ(std::vector<int>(kRateSamples, 4), BlocksPerSample());

  // Sample 0 goes on at sector 1 after the warm-up; sample i starts at
  // i × segment, placed by a read of the sector before it.
  const auto& log = disk_->transfers();
  EXPECT_EQ(0, log[0].offset);
  EXPECT_EQ(512, log[1].offset);
  EXPECT_EQ((4 * 128 - 1) * 512, log[5].offset);
  EXPECT_EQ(512u, log[5].length);
  EXPECT_EQ(4 * 128 * 512, log[6].offset);
}

TEST_F(BenchmarkEngineTest, SampleEndsAtItsSegmentOrAtTheTimeLimit) {
  struct Case {
    const char* what;
    uint64_t sectors;
    uint32_t sectorSize;
    double testTime;
    int64_t blockNs;
    int blocks;
    int32_t rate;
  };
  const Case cases[] = {
      // "TR Time" 125 with 3/128 s a block: 0.1171875 s after five blocks,
      // so the sample ends with the sixth (384 KB in 0.140625 s).
      {"time limit", 200 * 100 * 128, 512, 0.125, 12 * kTick, 6, 2730},
      // The rate counts the bytes of the disk's own sectors.
      {"4096-byte sectors", 200 * 2 * 128, 4096, 1000.0, kTick, 2, 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    UseDisk(std::min<uint64_t>(c.sectors, 4096), c.sectorSize, c.sectors);
    context_->testTime = c.testTime;
    TransfersTake(BlockBytes(), c.blockNs);
    ASSERT_EQ(1, TransferRateWorker(context_.get()));
    EXPECT_EQ(std::vector<int>(kRateSamples, c.blocks), BlocksPerSample());
    EXPECT_EQ(c.rate, context_->rates[0]);
    EXPECT_EQ(c.rate, context_->rates[199]);
  }
}

// The phase ends early with the buffer already released when its last
// message arrives.
void ExpectBufferFreedBeforeLastMessage(const std::vector<Message>& messages, size_t bufferBytes) {
#ifdef KVX_SANITIZE
  GTEST_SKIP() << "a sanitizer's allocator is not the one mallinfo2 counts";
#endif
  ASSERT_GE(messages.size(), 2u);
  const Message& sample = messages[messages.size() - 2];
  EXPECT_GE(sample.heapInUse, messages.back().heapInUse + bufferBytes - 4096);
}

TEST_F(BenchmarkEngineTest, StopDuringASampleKeepsStateAndSamples) {
  UseDisk(4096, 512, 200 * 8 * 8192);
  context_->blockSize = 8192;  // a 4 MB buffer, plain to see on the heap
  int blocksRead = 0;
  disk_->onTransfer = [&](const FakeDisk::Transfer& t) {
    if (t.length != BlockBytes()) return;
    clock_.AdvanceNanoseconds(kTick);
    // The page asks for a stop in the middle of sample 3.
    if (++blocksRead == 3 * 8 + 4) context_->state = kStateStopRequested;
  };
  EXPECT_EQ(0, TransferRateWorker(context_.get()));

  EXPECT_EQ(kStateStopRequested, context_->state.load());
  EXPECT_EQ(kStateStopRequested, messages_.back().state);
  EXPECT_EQ(3, context_->rateCount);
  EXPECT_EQ(4u, messages_.size());
  EXPECT_EQ(std::vector<int>({8, 8, 8, 4}), BlocksPerSample()) << "the current block finishes";
  ExpectBufferFreedBeforeLastMessage(messages_, BlockBytes());
}

TEST_F(BenchmarkEngineTest, ReadErrorAtSample57KeepsEarlierRates) {
  UseDisk(4096, 512, 200 * 8 * 8192);
  context_->blockSize = 8192;
  TransfersTake(BlockBytes(), kTick);
  const int64_t sample57 = int64_t{57} * 8 * 8192 * 512;
  disk_->FailReads(sample57, sample57 + 511);
  EXPECT_EQ(0, TransferRateWorker(context_.get()));

  EXPECT_EQ(kStateFailed, context_->state.load());
  EXPECT_EQ(57, context_->rateCount);
  for (int i = 0; i < 57; ++i) EXPECT_EQ(2097152, context_->rates[i]) << i;
  ASSERT_EQ(58u, messages_.size());
  EXPECT_EQ(kStateFailed, messages_.back().state);
  EXPECT_EQ(0, messages_.back().detail);
  ExpectBufferFreedBeforeLastMessage(messages_, BlockBytes());
}

TEST_F(BenchmarkEngineTest, StopAfterTheLastPollIsStillAnswered) {
  UseDisk(200 * 128, 512);
  TransfersTake(BlockBytes(), kTick);
  onMessage = [&](const Message& m) {
    if (m.count == kRateSamples - 1) context_->state = kStateStopRequested;
  };
  EXPECT_EQ(0, TransferRateWorker(context_.get()));
  EXPECT_EQ(kStateStopRequested, messages_.back().state)
      << "the page must not go on to the next phase";
}

TEST_F(BenchmarkEngineTest, AllocationFailureReportsBeforeAnyTransfer) {
#ifdef KVX_SANITIZE
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a 512 MB address space";
#endif
  UseDisk(8, 512, uint64_t{200} * 8 * 2097152);
  context_->blockSize = 2097152;  // a 1 GB buffer, beyond the child's address space
  auto runWithLittleMemory = [&] {
    const rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    const int result = TransferRateWorker(context_.get());
    std::fprintf(stderr, "result %d, state %d, %zu messages, (%d, %d), %zu transfers\n", result,
                 context_->state.load(), messages_.size(),
                 messages_.empty() ? -1 : messages_[0].code,
                 messages_.empty() ? -1 : messages_[0].detail, disk_->transfers().size());
    std::_Exit(0);
  };
  EXPECT_EXIT(runWithLittleMemory(), ::testing::ExitedWithCode(0),
              "result 0, state 4, 1 messages, \\(1, 1\\), 0 transfers");
}

TEST_F(BenchmarkEngineTest, WriteTestPattern) {
  // Three-sector blocks, five per 16-sector segment, on a disk full of 0xAA.
  UseDisk(200 * 16, 512);
  context_->mode = kModeWrite;
  context_->blockSize = 3;
  std::fill(disk_->content().begin(), disk_->content().end(), 0xAA);
  TransfersTake(BlockBytes(), kTick);
  ASSERT_EQ(1, TransferRateWorker(context_.get()));

  // Sector 0 is only read; sample 0 writes from sector 1; sample i writes a
  // zero sector at 16i - 1 and then 16i .. 16i + 14, so only the gap after
  // the last sample keeps its old content.
  const auto& log = disk_->transfers();
  for (size_t k = 0; k < log.size(); ++k) {
    EXPECT_EQ(k != 0, log[k].write) << k;
    if (k != 0) {
      EXPECT_NE(0, log[k].offset) << k;
    }
  }
  std::vector<uint8_t> expected(disk_->content().size(), 0);
  std::fill(expected.begin(), expected.begin() + 512, 0xAA);
  std::fill(expected.end() - 512, expected.end(), 0xAA);
  EXPECT_TRUE(expected == disk_->content());
}

TEST_F(BenchmarkEngineTest, AccessPositionsSpreadOverEveryDiskSize) {
  struct Case {
    const char* what;
    uint64_t capacity;
    std::vector<uint64_t> firstPositions;  // empty: not checked
    std::vector<int32_t> firstSpans;
  };
  // r × capacity ÷ 32768 for the draws 41, 18467, 6334, ...
  const Case cases[] = {
      {"64 MiB", 131072, {}, {}},
      {"1 GiB", 2097152, {}, {}},
      {"16 GiB", 33554432, {}, {}},
      {"160 GB", 312581808, {391108, 176161140, 60421544}, {1, 562, 370}},
      {"8 TB", 1ull << 34, {41ull << 19, 18467ull << 19, 6334ull << 19}, {1, 562, 370}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    UseDisk(8, 512, c.capacity);
    TransfersTake(512, 4000000);
    ASSERT_EQ(1, AccessTimeWorker(context_.get()));

    const auto& log = disk_->transfers();
    ASSERT_EQ(1u + kAccessSamples, log.size());
    EXPECT_EQ(0, log[0].offset) << "warm-up";
    std::set<uint64_t> distinct;
    uint64_t highest = 0;
    for (int k = 0; k < kAccessSamples; ++k) {
      const uint64_t sector = static_cast<uint64_t>(log[k + 1].offset) / 512;
      if (k < static_cast<int>(c.firstPositions.size())) {
        EXPECT_EQ(c.firstPositions[k], sector);
        EXPECT_EQ(c.firstSpans[k], context_->seekSpan[k]);
      }
      EXPECT_LT(sector, c.capacity);
      distinct.insert(sector);
      highest = std::max(highest, sector);
    }
    // The generator draws 15-bit values, so a few of the 800 repeat.
    EXPECT_GE(distinct.size(), 780u) << "a cache would answer repeated sectors";
    EXPECT_GT(highest, c.capacity / 100 * 99) << "the whole disk is visited";
  }
}

TEST_F(BenchmarkEngineTest, AccessTimeExcludesTheMessageHandling) {
  UseDisk(64, 512, 312581808);
  TransfersTake(512, 4000000);
  onMessage = [&](const Message&) { clock_.AdvanceSeconds(1.0); };
  ASSERT_EQ(1, AccessTimeWorker(context_.get()));

  ASSERT_EQ(801u, messages_.size());
  for (int k = 0; k < kAccessSamples; ++k) {
    EXPECT_EQ(k, messages_[k].count);
    EXPECT_EQ(kStateRunning, messages_[k].state);
  }
  EXPECT_EQ(kAccessTimePhase, messages_.back().code);
  EXPECT_EQ(kStateCompleted, messages_.back().state);
  EXPECT_DOUBLE_EQ(4.0, context_->accessMs[0]);
  EXPECT_DOUBLE_EQ(4.0, context_->accessMs[799]);
  EXPECT_DOUBLE_EQ(4.0, AverageAccessTime(*context_));
}

TEST_F(BenchmarkEngineTest, AccessAndBurstFailAndStop) {
  struct Case {
    const char* what;
    int (*worker)(BenchmarkContext*);
    int code;
    bool failRead;  // else a stop after the third read
    int finalState;
    int reads;  // the access phase then reads the sector before once more
  };
  const Case cases[] = {
      {"access read error", AccessTimeWorker, kAccessTimePhase, true, kStateFailed, 4},
      {"access stop", AccessTimeWorker, kAccessTimePhase, false, kStateStopRequested, 3},
      {"burst read error", BurstRateWorker, kBurstRatePhase, true, kStateFailed, 3},
      {"burst stop", BurstRateWorker, kBurstRatePhase, false, kStateStopRequested, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    UseDisk(64, 512, 312581808);
    int reads = 0;
    // The third read (the second access sample, the third burst read) fails
    // or is followed by a stop request.
    disk_->onTransfer = [&](const FakeDisk::Transfer& t) {
      if (++reads != 3) return;
      if (c.failRead)
        disk_->FailReads(t.offset, t.offset);
      else
        context_->state = kStateStopRequested;
    };
    EXPECT_EQ(0, c.worker(context_.get()));
    EXPECT_EQ(c.finalState, context_->state.load());
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(c.code, messages_.back().code);
    EXPECT_EQ(c.finalState, messages_.back().state);
    EXPECT_EQ(c.reads, reads) << "no sample after the failure or the stop";
  }
}

// A sector size the engines do not take fails every phase with one
// report, before any transfer and before a buffer is sized from it.
TEST_F(BenchmarkEngineTest, SectorSizesOutside512To65536AreRefusedBeforeAnyBuffer) {
  const struct {
    const char* what;
    int (*worker)(BenchmarkContext*);
    int code;
  } workers[] = {
      {"transfer rate", TransferRateWorker, kTransferRatePhase},
      {"access time", AccessTimeWorker, kAccessTimePhase},
      {"burst rate", BurstRateWorker, kBurstRatePhase},
  };
  for (uint32_t sectorSize : {0u, 256u, 131072u, 1u << 31}) {
    for (const auto& w : workers) {
      SCOPED_TRACE(testing::Message() << w.what << ", " << sectorSize << "-byte sectors");
      messages_.clear();
      UseDisk(8, 512, uint64_t{1} << 20);
      context_->disk.bytesPerSector = sectorSize;
      [[maybe_unused]] const size_t heapBefore = HeapInUse();
      EXPECT_EQ(0, w.worker(context_.get()));
      EXPECT_EQ(kStateFailed, context_->state.load());
      ASSERT_EQ(1u, messages_.size());
      EXPECT_EQ(w.code, messages_[0].code);
      EXPECT_EQ(kStateFailed, messages_[0].state);
      EXPECT_TRUE(disk_->transfers().empty());
#ifndef KVX_SANITIZE  // its allocator leaves mallinfo2 at zero
      EXPECT_LT(messages_[0].heapInUse, heapBefore + 4096);
#endif
    }
  }
}

// A disk that goes away mid-phase ends the phase as gone, keeping what
// was measured before; a writing handle that finds the disk in use ends
// the write test before its first write.
TEST_F(BenchmarkEngineTest, ADiskGoneOrInUseEndsThePhase) {
  struct Case {
    const char* what;
    int (*worker)(BenchmarkContext*);
    int32_t mode;
    int error;      // every transfer from the 50th on fails with it; 0 never
    bool attached;  // what the disk says of itself then
    bool inUse;     // the writing handle finds the disk in use
    int finalState;
  };
  const Case cases[] = {
      {"transfer rate, FUSE server gone", TransferRateWorker, kModeRead, ENOTCONN, true, false,
       kStateDiskGone},
      {"transfer rate, a loop device whose file is gone says EIO everywhere", TransferRateWorker,
       kModeRead, EIO, true, false, kStateDiskGone},
      {"write test, device removed", TransferRateWorker, kModeWrite, ENODEV, true, false,
       kStateDiskGone},
      {"access time, no longer listed", AccessTimeWorker, kModeRead, EIO, false, false,
       kStateDiskGone},
      {"burst rate, medium gone", BurstRateWorker, kModeRead, ENOMEDIUM, true, false,
       kStateDiskGone},
      {"write test on a disk in use", TransferRateWorker, kModeWrite, 0, true, true,
       kStateWriteRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    UseDisk(4096, 512, 200 * 4 * 128);
    context_->mode = c.mode;
    if (c.inUse) context_->disk.handle = std::make_shared<GuardedWriter>(disk_, [] { return true; });
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == 50 && c.error) disk_->FailFromNow(c.error, c.attached);
    };
    EXPECT_EQ(0, c.worker(context_.get()));
    EXPECT_EQ(c.finalState, context_->state.load());
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(c.finalState, messages_.back().state);
    if (c.inUse) {
      EXPECT_EQ(1u, messages_.size());
      for (const FakeDisk::Transfer& t : disk_->transfers()) EXPECT_FALSE(t.write);
    } else if (c.worker == TransferRateWorker) {
      EXPECT_GT(context_->rateCount, 0) << "the samples before stay";
    }
  }
}

TEST_F(BenchmarkEngineTest, BurstIs96000KBOverTheTimedSeconds) {
  for (uint32_t sectorSize : {512u, 4096u}) {
    SCOPED_TRACE(sectorSize);
    messages_.clear();
    UseDisk(64, sectorSize);
    TransfersTake(32768, 125000);  // 3000 timed reads take 0.375 s
    ASSERT_EQ(1, BurstRateWorker(context_.get()));

    EXPECT_EQ(256000, context_->burstRate);
    const auto& log = disk_->transfers();
    ASSERT_EQ(3100u, log.size());
    for (const auto& t : log) ASSERT_TRUE(t.offset == 0 && t.length == 32768 && !t.write);
    ASSERT_EQ(1u, messages_.size());
    EXPECT_EQ(kBurstRatePhase, messages_[0].code);
    EXPECT_EQ(kStateCompleted, messages_[0].state);
  }
}

// Disks too small for the benchmark (the page refuses them before a run):
// each phase measures what it really moved or fails, never a made-up rate.
TEST_F(BenchmarkEngineTest, TinyDisksAreMeasuredTrulyOrFail) {
  struct Case {
    const char* what;
    uint64_t diskBytes;   // what the fake holds
    uint64_t sectors;     // what the record says (bytes ÷ 512)
    int32_t blockSize;
    int transferResult;
    int32_t firstRate, lastRate;  // KB/s of samples 0 and 199 when measured
    int accessResult;
    int burstResult;
    int32_t burstRate;
  };
  // Every transfer takes one tick (1/512 s): a sample of n bytes reads n ÷ 2 KB/s.
  const Case cases[] = {
      {"empty disk", 0, 0, 128, 0, 0, 0, 0, 0, 0},
      {"100 bytes, no whole sector", 100, 0, 128, 0, 0, 0, 0, 0, 0},
      {"empty disk, Block Size 16384", 0, 0, 16384, 0, 0, 0, 0, 0, 0},
      // Segments of 5 sectors: sample 0 reads sectors 1-128, the last one
      // 995-999, cut to the disk.
      {"1000 sectors, fewer than 200 blocks", 1000 * 512, 1000, 128, 1, 32768, 1280, 1, 1, 16384},
      {"1000 sectors, Block Size 16384", 1000 * 512, 1000, 16384, 1, 255744, 1280, 1, 1, 16384},
      // Segments of no sector: every sample reads sectors 1-47; the burst
      // reads the 24 KB the disk has.
      {"48 sectors", 48 * 512, 48, 128, 1, 12032, 12032, 1, 1, 12288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    UseFake(std::make_shared<FakeDisk>(c.diskBytes, 1), c.sectors, 512);
    context_->blockSize = c.blockSize;
    TransfersTake(0, kTick);

    EXPECT_EQ(c.transferResult, TransferRateWorker(context_.get()));
    EXPECT_EQ(c.transferResult ? kStateCompleted : kStateFailed, context_->state.load());
    if (c.transferResult) {
      EXPECT_EQ(c.firstRate, context_->rates[0]);
      EXPECT_EQ(c.lastRate, context_->rates[199]);
    } else {
      EXPECT_EQ(0, context_->rateCount);
    }
    EXPECT_EQ(c.accessResult, AccessTimeWorker(context_.get()));
    EXPECT_EQ(c.accessResult ? kAccessSamples : 0, context_->accessCount);
    EXPECT_EQ(c.burstResult, BurstRateWorker(context_.get()));
    if (c.burstResult) {
      EXPECT_EQ(c.burstRate, context_->burstRate);
    }

    for (int32_t rate : context_->rates) EXPECT_GE(rate, 0);
    // Past the untimed warm-up of sector 0, nothing asks beyond the disk.
    const auto& log = disk_->transfers();
    for (size_t k = 1; k < log.size() && c.sectors > 0; ++k)
      ASSERT_LE(log[k].offset + static_cast<int64_t>(log[k].length), int64_t(c.sectors) * 512) << k;
  }
}

// A disk that ends before its record says (a short read at the end) is
// measured by the bytes it moved, and fails where it moves nothing.
TEST_F(BenchmarkEngineTest, ShortReadAtTheEndCountsOnlyItsBytes) {
  UseFake(std::make_shared<FakeDisk>(200 * 128 - 64, 512), 200 * 128, 512);  // a block a sample
  TransfersTake(0, kTick);
  ASSERT_EQ(1, TransferRateWorker(context_.get()));
  EXPECT_EQ(32768, context_->rates[198]);
  EXPECT_EQ(16384, context_->rates[199]) << "64 of the 128 sectors moved";

  // Half the record missing: sample 100 starts where the disk ends.
  messages_.clear();
  UseFake(std::make_shared<FakeDisk>(100 * 128, 512), 200 * 128, 512);
  TransfersTake(0, kTick);
  EXPECT_EQ(0, TransferRateWorker(context_.get()));
  EXPECT_EQ(kStateFailed, context_->state.load());
  EXPECT_EQ(100, context_->rateCount);
}

// A transfer faster than the clock can tell apart gives the largest rate
// the field holds, never one wrapped to a negative value.
TEST_F(BenchmarkEngineTest, RatesBeyondTheFieldTakeItsLargestValue) {
  UseDisk(16384, 512, 200 * 16384);
  context_->blockSize = 16384;
  TransfersTake(BlockBytes(), 1);  // 8 MB in a nanosecond
  ASSERT_EQ(1, TransferRateWorker(context_.get()));
  for (int32_t rate : context_->rates) ASSERT_EQ(kLargestRate, rate);
  EXPECT_EQ(kLargestRate, AverageTransferRate(*context_));

  TransfersTake(32768, 0);  // the clock never moves
  ASSERT_EQ(1, BurstRateWorker(context_.get()));
  EXPECT_EQ(kLargestRate, context_->burstRate);
}

TEST(BenchmarkAverages, TransferRateDividesTheSumBy200) {
  BenchmarkContext context;
  for (int i = 0; i < kRateSamples; ++i) context.rates[i] = 2000000000 / kRateSamples + i;
  // The sum exceeds 32 bits; (2e9 + 19900) ÷ 200 = 10000099 (remainder dropped).
  EXPECT_EQ(10000099, AverageTransferRate(context));
}

}  // namespace
}  // namespace kvx
