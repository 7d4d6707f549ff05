#include "jobs/benchmark_engine.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "jobs/benchmark_report.h"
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

// One snapshot the feed passed on (every sample's, as the interval is 0).
struct Message {
  size_t rates;      // transfer-rate samples in it
  size_t accesses;   // access samples in it
  size_t heapInUse;  // bytes the process has allocated at that moment
};

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

using Phase = RunEnd (*)(const BenchmarkRequest&, BenchmarkFeed&, BenchmarkResult&, RunError&);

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
    request_ = BenchmarkRequest{};
    request_.disk.handle = disk_;
    request_.disk.sectorCount = sectors;
    request_.disk.bytesPerSector = sectorSize;
    request_.mode = kModeRead;
    request_.sampleSeconds = 1000.0;
    request_.blockSize = 128;
    result_ = BenchmarkResult{};
    messages_.clear();
    messages_.reserve(2000);
    stop_ = std::stop_source();
  }

  // Runs phase with a feed that passes every snapshot on.
  RunEnd Run(Phase phase) {
    BenchmarkFeed feed(
        stop_.get_token(),
        [this](BenchmarkResult r) {
          messages_.push_back({r.transfer.samples.size(), r.access.samples.size(), HeapInUse()});
          if (onMessage) onMessage(messages_.back());
        },
        std::chrono::steady_clock::duration::zero());
    error_ = RunError{};
    return phase(request_, feed, result_, error_);
  }

  // Every transfer of length bytes (of any length with 0) takes ns on the
  // fake clock.
  void TransfersTake(size_t length, int64_t ns) {
    disk_->onTransfer = [this, length, ns](const FakeDisk::Transfer& t) {
      if (length == 0 || t.length == length) clock_.AdvanceNanoseconds(ns);
    };
  }

  size_t BlockBytes() const {
    return static_cast<size_t>(request_.blockSize) * request_.disk.bytesPerSector;
  }

  // The whole KB/s of transfer-rate sample i, as the page shows it.
  int32_t Rate(size_t i) const { return RateKBpsOf(result_.transfer.samples.at(i).bytesPerSecond); }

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
  BenchmarkRequest request_;
  BenchmarkResult result_;
  RunError error_;
  std::stop_source stop_;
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
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureTransferRate));

  ASSERT_EQ(201u, messages_.size());
  for (int i = 0; i < kRateSamples; ++i) {
    EXPECT_EQ(static_cast<size_t>(i + 1), messages_[i].rates) << "one snapshot a sample";
    EXPECT_EQ(32768, Rate(i)) << "4 × 64 KB in 4 ticks";
    EXPECT_DOUBLE_EQ(32768.0 * 1024, result_.transfer.samples[i].bytesPerSecond);
  }
  EXPECT_TRUE(result_.transfer.completed);
  EXPECT_EQ(static_cast<size_t>(kRateSamples), messages_.back().rates);
  EXPECT_EQ(std::vector<int>(kRateSamples, 4), BlocksPerSample());
  EXPECT_DOUBLE_EQ(32768.0 * 1024, result_.transfer.averageBytesPerSecond);
  EXPECT_DOUBLE_EQ(32768.0 * 1024, result_.transfer.minimumBytesPerSecond);
  EXPECT_DOUBLE_EQ(32768.0 * 1024, result_.transfer.maximumBytesPerSecond);

  // Sample 0 goes on at sector 1 after the warm-up; sample i starts at
  // i × segment, placed by a read of the sector before it.
  const auto& log = disk_->transfers();
  EXPECT_EQ(0, log[0].offset);
  EXPECT_EQ(512, log[1].offset);
  EXPECT_EQ((4 * 128 - 1) * 512, log[5].offset);
  EXPECT_EQ(512u, log[5].length);
  EXPECT_EQ(4 * 128 * 512, log[6].offset);
  // Each sample's position is its first timed sector, rising over the disk.
  EXPECT_EQ(1u, result_.transfer.samples[0].lba);
  EXPECT_EQ(4u * 128, result_.transfer.samples[1].lba);
  EXPECT_DOUBLE_EQ(0.5, result_.transfer.samples[1].percent);
  EXPECT_DOUBLE_EQ(99.5, result_.transfer.samples[199].percent);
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
    UseDisk(std::min<uint64_t>(c.sectors, 4096), c.sectorSize, c.sectors);
    request_.sampleSeconds = c.testTime;
    TransfersTake(BlockBytes(), c.blockNs);
    ASSERT_EQ(RunEnd::kCompleted, Run(MeasureTransferRate));
    EXPECT_EQ(std::vector<int>(kRateSamples, c.blocks), BlocksPerSample());
    EXPECT_EQ(c.rate, Rate(0));
    EXPECT_EQ(c.rate, Rate(199));
  }
}

// The phase ends early with the buffer already released when its last
// snapshot goes out.
void ExpectBufferFreedBeforeLastMessage(const std::vector<Message>& messages, size_t bufferBytes) {
#ifdef KVX_SANITIZE
  GTEST_SKIP() << "a sanitizer's allocator is not the one mallinfo2 counts";
#endif
  ASSERT_GE(messages.size(), 2u);
  const Message& sample = messages[messages.size() - 2];
  EXPECT_GE(sample.heapInUse, messages.back().heapInUse + bufferBytes - 4096);
}

TEST_F(BenchmarkEngineTest, StopDuringASampleKeepsTheSamples) {
  UseDisk(4096, 512, 200 * 8 * 8192);
  request_.blockSize = 8192;  // a 4 MB buffer, plain to see on the heap
  int blocksRead = 0;
  disk_->onTransfer = [&](const FakeDisk::Transfer& t) {
    if (t.length != BlockBytes()) return;
    clock_.AdvanceNanoseconds(kTick);
    // The page asks for a stop in the middle of sample 3.
    if (++blocksRead == 3 * 8 + 4) stop_.request_stop();
  };
  EXPECT_EQ(RunEnd::kStopped, Run(MeasureTransferRate));

  EXPECT_FALSE(result_.transfer.completed);
  EXPECT_EQ(3u, result_.transfer.samples.size());
  EXPECT_EQ(4u, messages_.size());
  EXPECT_EQ(std::vector<int>({8, 8, 8, 4}), BlocksPerSample()) << "the current block finishes";
  ExpectBufferFreedBeforeLastMessage(messages_, BlockBytes());
}

TEST_F(BenchmarkEngineTest, ReadErrorAtSample57KeepsEarlierRatesAndNamesTheLba) {
  UseDisk(4096, 512, 200 * 8 * 8192);
  request_.blockSize = 8192;
  TransfersTake(BlockBytes(), kTick);
  const int64_t sample57 = int64_t{57} * 8 * 8192 * 512;
  disk_->FailReads(sample57, sample57 + 511);
  EXPECT_EQ(RunEnd::kFailed, Run(MeasureTransferRate));

  EXPECT_EQ(57u, result_.transfer.samples.size());
  for (int i = 0; i < 57; ++i) EXPECT_EQ(2097152, Rate(i)) << i;
  EXPECT_EQ(EIO, error_.errnum);
  EXPECT_EQ("read at LBA " + std::to_string(57 * 8 * 8192), error_.context);
  ASSERT_EQ(58u, messages_.size());
  EXPECT_EQ(57u, messages_.back().rates);
  ExpectBufferFreedBeforeLastMessage(messages_, BlockBytes());
}

TEST_F(BenchmarkEngineTest, StopAfterTheLastPollIsStillAnswered) {
  UseDisk(200 * 128, 512);
  TransfersTake(BlockBytes(), kTick);
  onMessage = [&](const Message& m) {
    if (m.rates == kRateSamples) stop_.request_stop();
  };
  EXPECT_EQ(RunEnd::kStopped, Run(MeasureTransferRate)) << "the run must not go on to the next phase";
  EXPECT_FALSE(result_.transfer.completed);
}

TEST_F(BenchmarkEngineTest, AllocationFailureEndsBeforeAnyTransfer) {
#ifdef KVX_SANITIZE
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a 512 MB address space";
#endif
  UseDisk(8, 512, uint64_t{200} * 8 * 2097152);
  request_.blockSize = 2097152;  // a 1 GB buffer, beyond the child's address space
  auto runWithLittleMemory = [&] {
    const rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    const RunEnd end = Run(MeasureTransferRate);
    std::fprintf(stderr, "end %d, errno %d, %zu messages, %zu transfers\n", static_cast<int>(end),
                 error_.errnum, messages_.size(), disk_->transfers().size());
    std::_Exit(0);
  };
  EXPECT_EXIT(runWithLittleMemory(), ::testing::ExitedWithCode(0),
              "end " + std::to_string(static_cast<int>(RunEnd::kFailed)) + ", errno " +
                  std::to_string(ENOMEM) + ", 1 messages, 0 transfers");
}

TEST_F(BenchmarkEngineTest, WriteTestPattern) {
  // Three-sector blocks, five per 16-sector segment, on a disk full of 0xAA.
  UseDisk(200 * 16, 512);
  request_.mode = kModeWrite;
  request_.blockSize = 3;
  std::fill(disk_->content().begin(), disk_->content().end(), 0xAA);
  TransfersTake(BlockBytes(), kTick);
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureTransferRate));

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
    std::vector<uint64_t> firstDistances;
  };
  // r × capacity ÷ 32768 for the draws 41, 18467, 6334, ...
  const Case cases[] = {
      {"64 MiB", 131072, {}, {}},
      {"1 GiB", 2097152, {}, {}},
      {"16 GiB", 33554432, {}, {}},
      {"160 GB", 312581808, {391108, 176161140, 60421544}, {391108, 175770032, 115739596}},
      {"8 TB", 1ull << 34, {41ull << 19, 18467ull << 19, 6334ull << 19},
       {41ull << 19, 18426ull << 19, 12133ull << 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(8, 512, c.capacity);
    TransfersTake(512, 4000000);
    ASSERT_EQ(RunEnd::kCompleted, Run(MeasureAccessTime));

    const auto& log = disk_->transfers();
    ASSERT_EQ(1u + kAccessSamples, log.size());
    ASSERT_EQ(static_cast<size_t>(kAccessSamples), result_.access.samples.size());
    EXPECT_EQ(0, log[0].offset) << "warm-up";
    std::set<uint64_t> distinct;
    uint64_t highest = 0;
    for (int k = 0; k < kAccessSamples; ++k) {
      const uint64_t sector = static_cast<uint64_t>(log[k + 1].offset) / 512;
      EXPECT_EQ(sector, result_.access.samples[k].lba);
      if (k < static_cast<int>(c.firstPositions.size())) {
        EXPECT_EQ(c.firstPositions[k], sector);
        EXPECT_EQ(c.firstDistances[k], result_.access.samples[k].distanceSectors);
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

TEST_F(BenchmarkEngineTest, AccessTimeExcludesTheSnapshotHandling) {
  UseDisk(64, 512, 312581808);
  TransfersTake(512, 4000000);
  onMessage = [&](const Message&) { clock_.AdvanceSeconds(1.0); };
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureAccessTime));

  ASSERT_EQ(801u, messages_.size());
  for (int k = 0; k < kAccessSamples; ++k) EXPECT_EQ(static_cast<size_t>(k + 1), messages_[k].accesses);
  EXPECT_TRUE(result_.access.completed);
  EXPECT_DOUBLE_EQ(4000.0, result_.access.samples[0].microseconds);
  EXPECT_DOUBLE_EQ(4000.0, result_.access.samples[799].microseconds);
  EXPECT_DOUBLE_EQ(4000.0, result_.access.averageMicroseconds);
}

TEST_F(BenchmarkEngineTest, AccessAndBurstFailAndStop) {
  struct Case {
    const char* what;
    Phase phase;
    bool failRead;  // else a stop after the third read
    RunEnd end;
    int reads;  // the access phase then reads the sector before once more
  };
  const Case cases[] = {
      {"access read error", MeasureAccessTime, true, RunEnd::kFailed, 4},
      {"access stop", MeasureAccessTime, false, RunEnd::kStopped, 3},
      {"burst read error", MeasureBurstRate, true, RunEnd::kFailed, 3},
      {"burst stop", MeasureBurstRate, false, RunEnd::kStopped, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(64, 512, 312581808);
    int reads = 0;
    uint64_t failed = 0;
    // The third read (the second access sample, the third burst read) fails
    // or is followed by a stop request.
    disk_->onTransfer = [&](const FakeDisk::Transfer& t) {
      if (++reads != 3) return;
      failed = static_cast<uint64_t>(t.offset) / 512;
      if (c.failRead)
        disk_->FailReads(t.offset, t.offset);
      else
        stop_.request_stop();
    };
    EXPECT_EQ(c.end, Run(c.phase));
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(c.reads, reads) << "no sample after the failure or the stop";
    EXPECT_FALSE(result_.access.completed);
    EXPECT_FALSE(result_.burstCompleted);
    if (c.failRead) {
      EXPECT_EQ("read at LBA " + std::to_string(failed), error_.context);
      EXPECT_EQ(EIO, error_.errnum);
    }
  }
}

// A sector size the engines do not take fails every phase with one
// snapshot, before any transfer and before a buffer is sized from it.
TEST_F(BenchmarkEngineTest, SectorSizesOutside512To65536AreRefusedBeforeAnyBuffer) {
  const struct {
    const char* what;
    Phase phase;
  } phases[] = {
      {"transfer rate", MeasureTransferRate},
      {"access time", MeasureAccessTime},
      {"burst rate", MeasureBurstRate},
  };
  for (uint32_t sectorSize : {0u, 256u, 131072u, 1u << 31}) {
    for (const auto& p : phases) {
      SCOPED_TRACE(testing::Message() << p.what << ", " << sectorSize << "-byte sectors");
      UseDisk(8, 512, uint64_t{1} << 20);
      request_.disk.bytesPerSector = sectorSize;
      [[maybe_unused]] const size_t heapBefore = HeapInUse();
      EXPECT_EQ(RunEnd::kFailed, Run(p.phase));
      EXPECT_EQ(EINVAL, error_.errnum);
      ASSERT_EQ(1u, messages_.size());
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
    Phase phase;
    int32_t mode;
    int error;      // every transfer from the 50th on fails with it; 0 never
    bool attached;  // what the disk says of itself then
    bool inUse;     // the writing handle finds the disk in use
    RunEnd end;
  };
  const Case cases[] = {
      {"transfer rate, FUSE server gone", MeasureTransferRate, kModeRead, ENOTCONN, true, false,
       RunEnd::kDiskGone},
      {"transfer rate, a loop device whose file is gone says EIO everywhere", MeasureTransferRate,
       kModeRead, EIO, true, false, RunEnd::kDiskGone},
      {"write test, device removed", MeasureTransferRate, kModeWrite, ENODEV, true, false,
       RunEnd::kDiskGone},
      {"access time, no longer listed", MeasureAccessTime, kModeRead, EIO, false, false,
       RunEnd::kDiskGone},
      {"burst rate, medium gone", MeasureBurstRate, kModeRead, ENOMEDIUM, true, false,
       RunEnd::kDiskGone},
      {"write test on a disk in use", MeasureTransferRate, kModeWrite, 0, true, true,
       RunEnd::kWriteRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseDisk(4096, 512, 200 * 4 * 128);
    request_.mode = c.mode;
    if (c.inUse) request_.disk.handle = std::make_shared<GuardedWriter>(disk_, [] { return true; });
    int transfers = 0;
    disk_->onTransfer = [&](const FakeDisk::Transfer&) {
      clock_.AdvanceNanoseconds(kTick);
      if (++transfers == 50 && c.error) disk_->FailFromNow(c.error, c.attached);
    };
    EXPECT_EQ(c.end, Run(c.phase));
    ASSERT_FALSE(messages_.empty());
    if (c.inUse) {
      EXPECT_EQ(1u, messages_.size());
      for (const FakeDisk::Transfer& t : disk_->transfers()) EXPECT_FALSE(t.write);
    } else {
      EXPECT_EQ(c.error, error_.errnum) << "the failed call's errno, not the check's after it";
      if (c.phase == MeasureTransferRate) {
        EXPECT_FALSE(result_.transfer.samples.empty()) << "the samples before stay";
      }
    }
  }
}

TEST_F(BenchmarkEngineTest, BurstIs96000KBOverTheTimedSeconds) {
  for (uint32_t sectorSize : {512u, 4096u}) {
    SCOPED_TRACE(sectorSize);
    UseDisk(64, sectorSize);
    TransfersTake(32768, 125000);  // 3000 timed reads take 0.375 s
    ASSERT_EQ(RunEnd::kCompleted, Run(MeasureBurstRate));

    EXPECT_TRUE(result_.burstCompleted);
    EXPECT_DOUBLE_EQ(256000.0 * 1024, result_.burstBytesPerSecond);
    const auto& log = disk_->transfers();
    ASSERT_EQ(3100u, log.size());
    for (const auto& t : log) ASSERT_TRUE(t.offset == 0 && t.length == 32768 && !t.write);
    ASSERT_EQ(1u, messages_.size());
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
    bool transferDone;
    int32_t firstRate, lastRate;  // KB/s of samples 0 and 199 when measured
    bool accessDone;
    bool burstDone;
    int32_t burstRate;
  };
  // Every transfer takes one tick (1/512 s): a sample of n bytes reads n ÷ 2 KB/s.
  const Case cases[] = {
      {"empty disk", 0, 0, 128, false, 0, 0, false, false, 0},
      {"100 bytes, no whole sector", 100, 0, 128, false, 0, 0, false, false, 0},
      {"empty disk, Block Size 16384", 0, 0, 16384, false, 0, 0, false, false, 0},
      // Segments of 5 sectors: sample 0 reads sectors 1-128, the last one
      // 995-999, cut to the disk.
      {"1000 sectors, fewer than 200 blocks", 1000 * 512, 1000, 128, true, 32768, 1280, true, true,
       16384},
      {"1000 sectors, Block Size 16384", 1000 * 512, 1000, 16384, true, 255744, 1280, true, true,
       16384},
      // Segments of no sector: every sample reads sectors 1-47; the burst
      // reads the 24 KB the disk has.
      {"48 sectors", 48 * 512, 48, 128, true, 12032, 12032, true, true, 12288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFake(std::make_shared<FakeDisk>(c.diskBytes, 1), c.sectors, 512);
    request_.blockSize = c.blockSize;
    TransfersTake(0, kTick);

    EXPECT_EQ(c.transferDone, Run(MeasureTransferRate) == RunEnd::kCompleted);
    if (c.transferDone) {
      EXPECT_EQ(c.firstRate, Rate(0));
      EXPECT_EQ(c.lastRate, Rate(199));
    } else {
      EXPECT_TRUE(result_.transfer.samples.empty());
    }
    EXPECT_EQ(c.accessDone, Run(MeasureAccessTime) == RunEnd::kCompleted);
    EXPECT_EQ(c.accessDone ? static_cast<size_t>(kAccessSamples) : 0u, result_.access.samples.size());
    EXPECT_EQ(c.burstDone, Run(MeasureBurstRate) == RunEnd::kCompleted);
    if (c.burstDone) {
      EXPECT_EQ(c.burstRate, RateKBpsOf(result_.burstBytesPerSecond));
    }

    for (const RateSample& s : result_.transfer.samples) EXPECT_GE(s.bytesPerSecond, 0);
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
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureTransferRate));
  EXPECT_EQ(32768, Rate(198));
  EXPECT_EQ(16384, Rate(199)) << "64 of the 128 sectors moved";

  // Half the record missing: sample 100 starts where the disk ends.
  UseFake(std::make_shared<FakeDisk>(100 * 128, 512), 200 * 128, 512);
  TransfersTake(0, kTick);
  EXPECT_EQ(RunEnd::kFailed, Run(MeasureTransferRate));
  EXPECT_EQ(100u, result_.transfer.samples.size());
  EXPECT_EQ("read at LBA " + std::to_string(100 * 128), error_.context);
}

// A transfer faster than the clock can tell apart gives the largest rate
// the page's field holds, never one wrapped to a negative value, and a
// finite rate in the result.
TEST_F(BenchmarkEngineTest, RatesBeyondTheFieldTakeItsLargestValue) {
  UseDisk(16384, 512, 200 * 16384);
  request_.blockSize = 16384;
  TransfersTake(BlockBytes(), 1);  // 8 MB in a nanosecond
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureTransferRate));
  for (size_t i = 0; i < result_.transfer.samples.size(); ++i) ASSERT_EQ(kLargestRate, Rate(i));
  EXPECT_EQ(BenchmarkTextsOf(result_).average, RateText(kLargestRate));

  TransfersTake(32768, 0);  // the clock never moves
  ASSERT_EQ(RunEnd::kCompleted, Run(MeasureBurstRate));
  EXPECT_EQ(kLargestRate, RateKBpsOf(result_.burstBytesPerSecond));
  EXPECT_TRUE(std::isfinite(result_.burstBytesPerSecond));
}

// The whole run: the phases in order, each after the last completed, the
// CPU usage known once the transfer rate is; a failure ends it there.
TEST_F(BenchmarkEngineTest, RunBenchmarkGoesThroughThePhasesUntilOneFails) {
  UseDisk(200 * 128, 512);
  request_.disk.model = "FAKE";
  TransfersTake(0, kTick);
  BenchmarkFeed feed(stop_.get_token(), nullptr);
  const RunOutcome<BenchmarkResult> done = RunBenchmark(request_, feed);
  EXPECT_EQ(RunEnd::kCompleted, done.end);
  EXPECT_EQ("FAKE", done.result.model);
  EXPECT_EQ(128, done.result.blockSectors);
  EXPECT_TRUE(done.result.transfer.completed && done.result.access.completed &&
              done.result.burstCompleted);

  // The third access read fails: the run ends there, the transfer rate
  // measured, the burst never started.
  UseDisk(200 * 128, 512);
  int transfers = 0;
  uint64_t failing = 0;
  disk_->onTransfer = [&](const FakeDisk::Transfer& t) {
    clock_.AdvanceNanoseconds(kTick);
    // 1 + 200 + 199 transfers measure the rate, one more warms the access up.
    if (++transfers != 400 + 1 + 3) return;
    failing = static_cast<uint64_t>(t.offset) / 512;
    disk_->FailReads(t.offset, t.offset);
  };
  const RunOutcome<BenchmarkResult> failed = RunBenchmark(request_, feed);
  EXPECT_EQ(RunEnd::kFailed, failed.end);
  EXPECT_TRUE(failed.result.transfer.completed);
  EXPECT_EQ(2u, failed.result.access.samples.size());
  EXPECT_FALSE(failed.result.access.completed || failed.result.burstCompleted);
  EXPECT_EQ("read at LBA " + std::to_string(failing), failed.error.context);
}

// The one access-time loop (the benchmark's phase, the AAM test and
// sweep): 800 samples with their distances, the chart's permille of the
// seek, and a stop seen after the sample in which it was asked for.
TEST(MeasureAccessTimes, SamplesDistancesAndStop) {
  ScopedFakeClock clock;
  auto disk = std::make_shared<FakeDisk>(64, 512);
  disk->SetSparseSize(312581808);
  disk->onTransfer = [&](const FakeDisk::Transfer&) { clock.AdvanceNanoseconds(4000000); };
  DriveRecord record;
  record.handle = disk;
  record.sectorCount = 312581808;
  record.bytesPerSector = 512;
  std::vector<AccessSample> samples;
  RunError error;
  int calls = 0;
  ASSERT_EQ(RunEnd::kCompleted,
            MeasureAccessTimes(record, {}, samples, [&] { ++calls; }, error));
  ASSERT_EQ(static_cast<size_t>(kAccessSamples), samples.size());
  EXPECT_EQ(kAccessSamples, calls);
  EXPECT_EQ(samples[0].lba, samples[0].distanceSectors) << "the first seek starts at sector 0";
  EXPECT_EQ(samples[1].lba > samples[0].lba ? samples[1].lba - samples[0].lba
                                            : samples[0].lba - samples[1].lba,
            samples[1].distanceSectors);
  EXPECT_EQ(562, SeekSpanPermille(samples[1], record.sectorCount));
  EXPECT_DOUBLE_EQ(4000.0, samples[0].microseconds);
  EXPECT_DOUBLE_EQ(4000.0, AverageAccessUs(samples));

  std::stop_source stop;
  samples.clear();
  EXPECT_EQ(RunEnd::kStopped, MeasureAccessTimes(record, stop.get_token(), samples, [&] {
              if (samples.size() == 10) stop.request_stop();
            }, error));
  EXPECT_EQ(10u, samples.size());
}

}  // namespace
}  // namespace kvx
