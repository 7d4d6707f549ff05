#include "jobs/file_bench_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_test_folder.h"

namespace kvx {
namespace {

using test::FakeTestFolder;
using test::ScopedFakeClock;

// 1/512 s: sums of ticks are exact in binary, so rates come out exact.
constexpr int64_t kTick = 1953125;
constexpr int64_t kFile32K = 32 * 1024;

// A snapshot as it arrived: which sizes and directions it holds measured.
struct Message {
  int writes = 0;
  int reads = 0;
  bool fileExists = false;
};

int Writes(const FileBenchResult& r) {
  int n = 0;
  for (const FileBenchSize& size : r.sizes) n += size.writeSeconds > 0;
  return n;
}
int Reads(const FileBenchResult& r) {
  int n = 0;
  for (const FileBenchSize& size : r.sizes) n += size.readSeconds > 0;
  return n;
}

class FileBenchEngineTest : public ::testing::Test {
 protected:
  FileBenchEngineTest() {
    request_.folder = "/mnt/data";
    request_.model = "DISK";
    request_.fileSizeBytes = kFile32K;
    request_.minimumSeconds = 0.01;
    request_.files = &folder_;
    UseFolder();
  }

  // A fresh folder and run whose every 512 bytes take two ticks to write
  // and one to read (the preparation is not timed).
  void UseFolder() {
    folder_ = FakeTestFolder{};
    folder_.onTransfer = [this](const FakeTestFolder::Transfer& t) {
      clock_.AdvanceNanoseconds(static_cast<int64_t>(t.length / 512) * kTick * (t.write ? 2 : 1));
      return failAt_ < 0 || static_cast<int>(folder_.transfers.size()) <= failAt_;
    };
    failAt_ = -1;
    messages_.clear();
    stop_ = std::stop_source();
  }

  RunEnd Run() {
    RunFeed<FileBenchResult> feed(
        stop_.get_token(),
        [this](FileBenchResult r) {
          messages_.push_back({Writes(r), Reads(r), folder_.FileExists()});
          if (onMessage_) onMessage_(r);
        },
        std::chrono::steady_clock::duration::zero());
    RunOutcome<FileBenchResult> outcome = RunFileBench(request_, feed);
    result_ = outcome.result;
    error_ = outcome.error;
    return outcome.end;
  }

  // The index of the first transfer of size k in the given direction.
  size_t FirstTransfer(int k, bool write) const {
    for (size_t i = 0; i < folder_.transfers.size(); ++i) {
      const auto& t = folder_.transfers[i];
      if (t.write == write && t.length == static_cast<size_t>(FileBenchTransferBytes(k)) && i > 0)
        return i;
    }
    return folder_.transfers.size();
  }

  // Open to the case tables' setups.
 public:
  ScopedFakeClock clock_;
  FakeTestFolder folder_;
  FileBenchRequest request_;
  std::stop_source stop_;
  FileBenchResult result_;
  RunError error_;
  std::vector<Message> messages_;
  std::function<void(const FileBenchResult&)> onMessage_;
  int failAt_ = -1;  // the first transfer (by count) to fail
};

TEST_F(FileBenchEngineTest, FullRunMeasuresEverySizeAndCyclesOverTheFile) {
  EXPECT_EQ(Run(), RunEnd::kCompleted);

  for (int k = 0; k < kFileBenchSizes; ++k) {
    SCOPED_TRACE(k);
    const FileBenchSize& size = result_.sizes[k];
    EXPECT_EQ(size.bytes, FileBenchTransferBytes(k));
    EXPECT_EQ(size.writeBytesPerSecond, 128 * 1024);
    EXPECT_EQ(size.readBytesPerSecond, 256 * 1024);
    EXPECT_GE(size.writeSeconds, request_.minimumSeconds);
    EXPECT_GE(size.readSeconds, request_.minimumSeconds);
    EXPECT_EQ(WriteKBps(result_)[k], 128);
    EXPECT_EQ(ReadKBps(result_)[k], 256);
  }
  EXPECT_EQ(result_.model, "DISK");
  EXPECT_EQ(result_.mountPoint, "/mnt/data");
  EXPECT_EQ(result_.fileSizeBytes, kFile32K);
  EXPECT_EQ(result_.minimumSeconds, 0.01);
  EXPECT_EQ(result_.failure, FileBenchFailure::kNone);
  // A snapshot after each write and each read, in that order, the file still there.
  ASSERT_EQ(messages_.size(), 2u * kFileBenchSizes);
  for (int k = 0; k < kFileBenchSizes; ++k) {
    EXPECT_EQ(messages_[2 * k].writes, k + 1);
    EXPECT_EQ(messages_[2 * k].reads, k);
    EXPECT_EQ(messages_[2 * k + 1].reads, k + 1);
    EXPECT_TRUE(messages_[2 * k + 1].fileExists);
  }
  EXPECT_FALSE(folder_.FileExists()) << "the file is removed before the outcome";
  EXPECT_EQ(folder_.created, 1);
  EXPECT_EQ(folder_.lastFolder, "/mnt/data");

  // The whole file is written once before anything is timed.
  ASSERT_FALSE(folder_.transfers.empty());
  EXPECT_TRUE(folder_.transfers[0].write);
  EXPECT_EQ(folder_.transfers[0].offset, 0);
  EXPECT_EQ(folder_.transfers[0].length, static_cast<size_t>(kFile32K));

  // Sizes below the file's cycle over it; 64 KB and more stay at its start.
  for (size_t i = 1; i < folder_.transfers.size(); ++i) {
    const auto& t = folder_.transfers[i];
    const int64_t length = static_cast<int64_t>(t.length);
    const int64_t perRound = std::max<int64_t>(1, kFile32K / length);
    EXPECT_EQ(t.offset % length, 0);
    EXPECT_LT(t.offset, perRound * length);
    if (length >= 2 * kFile32K) {
      EXPECT_EQ(t.offset, 0);
    }
  }
}

TEST_F(FileBenchEngineTest, SmallTransfersWrapAroundToTheFileStart) {
  request_.fileSizeBytes = 2048;  // four 512-byte transfers per round
  request_.minimumSeconds = 6.0 / 256;  // six writes of 512 bytes
  EXPECT_EQ(Run(), RunEnd::kCompleted);
  std::vector<int64_t> offsets;
  for (size_t i = FirstTransfer(0, true); offsets.size() < 6; ++i) offsets.push_back(folder_.transfers[i].offset);
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 512, 1024, 1536, 0, 512}));
}

TEST_F(FileBenchEngineTest, FailuresEndTheRunWithTheFileGone) {
  struct Case {
    const char* name;
    std::function<void(FileBenchEngineTest&)> setup;
    FileBenchFailure failure;
    int errnum;
    const char* context;
    int created;
    int writesMeasured;  // sizes with a write result
    int readsMeasured;
  };
  const Case cases[] = {
      {"no room for the file", [](FileBenchEngineTest& t) { t.folder_.freeBytes = 8 * 1024 * 1024 - 1; },
       FileBenchFailure::kNoSpace, ENOSPC,
       "room for the test file on /mnt/data: 8388607 bytes free, 8388608 needed", 0, 0, 0},
      {"free space unknown", [](FileBenchEngineTest& t) { t.folder_.freeBytes = -1; },
       FileBenchFailure::kNoSpace, ENOSPC,
       "room for the test file on /mnt/data: unknown bytes free, 8388608 needed", 0, 0, 0},
      {"filesystem without direct I/O",
       [](FileBenchEngineTest& t) { t.folder_.refusal = TestFileRefusal::kNoDirectIo; },
       FileBenchFailure::kNoDirectIo, EINVAL, "direct I/O on /mnt/data", 0, 0, 0},
      {"create failed",
       [](FileBenchEngineTest& t) {
         t.folder_.refusal = TestFileRefusal::kFailed;
         errno = EACCES;
       },
       FileBenchFailure::kIo, EACCES, "create a test file in /mnt/data", 0, 0, 0},
      {"preparation failed", [](FileBenchEngineTest& t) { t.failAt_ = 0; }, FileBenchFailure::kIo,
       EIO, "write at offset 0 of /mnt/data/TESTFILE-FAKE.TMP", 1, 0, 0},
      {"a read failed", [](FileBenchEngineTest& t) {
         t.folder_.onTransfer = [&t](const FakeTestFolder::Transfer& x) {
           t.clock_.AdvanceNanoseconds(static_cast<int64_t>(x.length / 512) * kTick);
           return x.write || x.length != 4096;
         };
       },
       FileBenchFailure::kIo, EIO, "read at offset 0 of /mnt/data/TESTFILE-FAKE.TMP", 1, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder();
    c.setup(*this);

    EXPECT_EQ(Run(), RunEnd::kFailed);
    EXPECT_EQ(result_.failure, c.failure);
    EXPECT_EQ(error_.errnum, c.errnum);
    EXPECT_EQ(error_.context, c.context);
    EXPECT_EQ(folder_.created, c.created);
    EXPECT_FALSE(folder_.FileExists());
    if (c.failure == FileBenchFailure::kNoSpace) {
      EXPECT_TRUE(folder_.transfers.empty());
    }
    EXPECT_EQ(Writes(result_), c.writesMeasured);
    EXPECT_EQ(Reads(result_), c.readsMeasured);
  }
}

TEST_F(FileBenchEngineTest, StopDuringATransferEndsAtOnce) {
  folder_.onTransfer = [this](const FakeTestFolder::Transfer& t) {
    clock_.AdvanceNanoseconds(kTick);
    if (t.write && t.length == 2048) stop_.request_stop();
    return true;
  };
  EXPECT_EQ(Run(), RunEnd::kStopped);
  EXPECT_EQ(folder_.transfers.back().length, 2048u) << "no transfer after the stop";
  EXPECT_EQ(result_.sizes[2].writeSeconds, 0);
  EXPECT_EQ(ReadKBps(result_)[1], 512) << "1024 bytes a tick";
  EXPECT_FALSE(folder_.FileExists());
}

TEST_F(FileBenchEngineTest, DelayWaitsInTenMillisecondStepsAndAnswersAStopAfterOne) {
  request_.delaySeconds = 1;
  std::vector<std::chrono::milliseconds> steps;
  request_.sleep = [&](std::chrono::milliseconds step) { steps.push_back(step); };
  EXPECT_EQ(Run(), RunEnd::kCompleted);
  EXPECT_EQ(result_.delaySeconds, 1);
  EXPECT_EQ(steps.size(), 100u * kFileBenchSizes);
  for (auto step : steps) ASSERT_EQ(step, std::chrono::milliseconds(10));

  // A stop asked for during the fifth step of the first delay is answered
  // right after that step, before any read.
  steps.clear();
  UseFolder();
  request_.delaySeconds = 1000;
  request_.sleep = [&](std::chrono::milliseconds step) {
    steps.push_back(step);
    if (steps.size() == 5) stop_.request_stop();
  };
  EXPECT_EQ(Run(), RunEnd::kStopped);
  EXPECT_EQ(steps.size(), 5u);
  EXPECT_GT(result_.sizes[0].writeBytesPerSecond, 0);
  EXPECT_EQ(result_.sizes[0].readSeconds, 0) << "the read bar of that size stays empty";
  for (const auto& t : folder_.transfers) EXPECT_TRUE(t.write);
  EXPECT_FALSE(folder_.FileExists());
}

TEST_F(FileBenchEngineTest, StopDuringARealDelayEndsWithinAboutTenMilliseconds) {
  request_.delaySeconds = kMaxWriteDelaySeconds;
  std::atomic<bool> delaying{false};
  onMessage_ = [&](const FileBenchResult&) { delaying = true; };
  std::chrono::steady_clock::time_point asked;
  RunEnd end = RunEnd::kCompleted;
  std::thread worker([&] { end = Run(); });
  while (!delaying) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  asked = std::chrono::steady_clock::now();
  stop_.request_stop();
  worker.join();
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took, std::chrono::milliseconds(40)) << "a stop waits for one 10 ms step at most";
  EXPECT_EQ(end, RunEnd::kStopped);
  EXPECT_FALSE(folder_.FileExists());
}

TEST(FileBenchSizes, SizesAndIndexes) {
  EXPECT_EQ(FileBenchTransferBytes(0), 512);
  EXPECT_EQ(FileBenchTransferBytes(14), 8 * 1024 * 1024);
  EXPECT_EQ(FileBenchFileBytes(0), 32 * 1024);
  EXPECT_EQ(FileBenchFileBytes(14), int64_t{512} * 1024 * 1024);
  for (int index : {-1, 15, 1000}) EXPECT_EQ(ValidFileSizeIndex(index), kDefaultFileSizeIndex);
  EXPECT_EQ(ValidFileSizeIndex(0), 0);
  EXPECT_EQ(FileBenchSpaceNeeded(kFile32K), 8 * 1024 * 1024);
  EXPECT_EQ(FileBenchSpaceNeeded(FileBenchFileBytes(14)), FileBenchFileBytes(14));
  for (int index = 0; index < kFileSizeChoices; ++index)
    EXPECT_EQ(FileSizeIndexOf(FileBenchFileBytes(index)), index);
  for (int64_t bytes : {int64_t{0}, int64_t{16384}, int64_t{32769}, int64_t{1} << 30})
    EXPECT_EQ(FileSizeIndexOf(bytes), -1) << bytes;
}

}  // namespace
}  // namespace kvx
