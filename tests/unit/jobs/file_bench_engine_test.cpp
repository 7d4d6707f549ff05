#include "jobs/file_bench_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

struct Message {
  int code;
  int detail;
  int state;
  bool fileExists;
};

class FileBenchEngineTest : public ::testing::Test {
 protected:
  FileBenchEngineTest() {
    job_.folder = "/mnt/data";
    job_.fileSizeBytes = kFile32K;
    job_.minimumSeconds = 0.01;
    job_.files = &folder_;
    UseFolder();
    job_.progress = [this](int code, int detail) {
      messages_.push_back({code, detail, job_.state.load(), folder_.FileExists()});
      if (onMessage_) onMessage_(detail);
    };
  }

  // A fresh folder and job whose every 512 bytes take two ticks to write
  // and one to read (the preparation is not timed).
  void UseFolder() {
    folder_ = FakeTestFolder{};
    folder_.onTransfer = [this](const FakeTestFolder::Transfer& t) {
      clock_.AdvanceNanoseconds(static_cast<int64_t>(t.length / 512) * kTick * (t.write ? 2 : 1));
      return failAt_ < 0 || static_cast<int>(folder_.transfers.size()) <= failAt_;
    };
    failAt_ = -1;
    messages_.clear();
    job_.state = kStateIdle;
    ResetFileBenchResults(job_);
  }

  int Run() { return FileBenchWorker(&job_); }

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
  FileBenchJob job_;
  std::vector<Message> messages_;
  std::function<void(int)> onMessage_;
  int failAt_ = -1;  // the first transfer (by count) to fail
};

TEST_F(FileBenchEngineTest, FullRunMeasuresEverySizeAndCyclesOverTheFile) {
  EXPECT_EQ(Run(), kStateCompleted);

  for (int k = 0; k < kFileBenchSizes; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(job_.writeKBps[k], 128);
    EXPECT_EQ(job_.readKBps[k], 256);
  }
  ASSERT_EQ(messages_.size(), 2u * kFileBenchSizes + 1);
  for (int k = 0; k < kFileBenchSizes; ++k) {
    EXPECT_EQ(messages_[2 * k].detail, k);
    EXPECT_EQ(messages_[2 * k + 1].detail, k + kReadResult);
    EXPECT_EQ(messages_[2 * k].state, kStateRunning);
    EXPECT_EQ(messages_[2 * k].code, 0);
    EXPECT_EQ(messages_[2 * k + 1].code, 0);
  }
  // The end is told apart from the result of size 0, also (0, 0).
  const Message& last = messages_.back();
  EXPECT_EQ(last.code, kFileBenchEnded);
  EXPECT_EQ(last.detail, 0);
  EXPECT_EQ(last.state, kStateCompleted);
  EXPECT_FALSE(last.fileExists) << "the file is removed before the end is reported";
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
  job_.fileSizeBytes = 2048;  // four 512-byte transfers per round
  job_.minimumSeconds = 6.0 / 256;  // six writes of 512 bytes
  EXPECT_EQ(Run(), kStateCompleted);
  std::vector<int64_t> offsets;
  for (size_t i = FirstTransfer(0, true); offsets.size() < 6; ++i) offsets.push_back(folder_.transfers[i].offset);
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 512, 1024, 1536, 0, 512}));
}

TEST_F(FileBenchEngineTest, FailuresEndTheRunWithTheFileGone) {
  struct Case {
    const char* name;
    std::function<void(FileBenchEngineTest&)> setup;
    FileBenchFailure failure;
    int created;
    int writesMeasured;  // sizes with a write result
    int readsMeasured;
  };
  const Case cases[] = {
      {"no room for the file", [](FileBenchEngineTest& t) { t.folder_.freeBytes = 8 * 1024 * 1024 - 1; },
       FileBenchFailure::kNoSpace, 0, 0, 0},
      {"free space unknown", [](FileBenchEngineTest& t) { t.folder_.freeBytes = -1; },
       FileBenchFailure::kNoSpace, 0, 0, 0},
      {"filesystem without direct I/O",
       [](FileBenchEngineTest& t) { t.folder_.refusal = TestFileRefusal::kNoDirectIo; },
       FileBenchFailure::kNoDirectIo, 0, 0, 0},
      {"create failed", [](FileBenchEngineTest& t) { t.folder_.refusal = TestFileRefusal::kFailed; },
       FileBenchFailure::kIo, 0, 0, 0},
      {"preparation failed", [](FileBenchEngineTest& t) { t.failAt_ = 0; }, FileBenchFailure::kIo, 1, 0,
       0},
      {"a read failed", [](FileBenchEngineTest& t) {
         t.folder_.onTransfer = [&t](const FakeTestFolder::Transfer& x) {
           t.clock_.AdvanceNanoseconds(static_cast<int64_t>(x.length / 512) * kTick);
           return x.write || x.length != 4096;
         };
       },
       FileBenchFailure::kIo, 1, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder();
    c.setup(*this);

    EXPECT_EQ(Run(), kStateFailed);
    EXPECT_EQ(job_.failure, c.failure);
    EXPECT_EQ(folder_.created, c.created);
    EXPECT_FALSE(folder_.FileExists());
    if (c.failure == FileBenchFailure::kNoSpace) {
      EXPECT_TRUE(folder_.transfers.empty());
    }
    int writes = 0, reads = 0;
    for (int k = 0; k < kFileBenchSizes; ++k) {
      writes += job_.writeKBps[k] > 0;
      reads += job_.readKBps[k] > 0;
    }
    EXPECT_EQ(writes, c.writesMeasured);
    EXPECT_EQ(reads, c.readsMeasured);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back().state, kStateFailed);
    EXPECT_EQ(messages_.back().code, kFileBenchEnded);
    EXPECT_EQ(messages_.back().detail, 0);
    EXPECT_FALSE(messages_.back().fileExists);
  }
}

TEST_F(FileBenchEngineTest, StopDuringATransferEndsAtOnce) {
  folder_.onTransfer = [this](const FakeTestFolder::Transfer& t) {
    clock_.AdvanceNanoseconds(kTick);
    if (t.write && t.length == 2048) job_.state = kStateStopRequested;
    return true;
  };
  EXPECT_EQ(Run(), kStateStopRequested);
  EXPECT_EQ(folder_.transfers.back().length, 2048u) << "no transfer after the stop";
  EXPECT_EQ(job_.writeKBps[2], 0);
  EXPECT_EQ(job_.readKBps[1], 512) << "1024 bytes a tick";
  EXPECT_EQ(messages_.back().state, kStateStopRequested);
  EXPECT_EQ(messages_.back().code, kFileBenchEnded);
  EXPECT_FALSE(folder_.FileExists());
}

TEST_F(FileBenchEngineTest, DelayWaitsInTenMillisecondStepsAndAnswersAStopAfterOne) {
  job_.delaySeconds = 1;
  std::vector<std::chrono::milliseconds> steps;
  job_.sleep = [&](std::chrono::milliseconds step) { steps.push_back(step); };
  EXPECT_EQ(Run(), kStateCompleted);
  EXPECT_EQ(steps.size(), 100u * kFileBenchSizes);
  for (auto step : steps) ASSERT_EQ(step, std::chrono::milliseconds(10));

  // A stop asked for during the fifth step of the first delay is answered
  // right after that step, before any read.
  steps.clear();
  UseFolder();
  job_.delaySeconds = 1000;
  job_.sleep = [&](std::chrono::milliseconds step) {
    steps.push_back(step);
    if (steps.size() == 5) job_.state = kStateStopRequested;
  };
  EXPECT_EQ(Run(), kStateStopRequested);
  EXPECT_EQ(steps.size(), 5u);
  EXPECT_GT(job_.writeKBps[0], 0);
  EXPECT_EQ(job_.readKBps[0], 0) << "the read bar of that size stays empty";
  for (const auto& t : folder_.transfers) EXPECT_TRUE(t.write);
  EXPECT_FALSE(folder_.FileExists());
}

TEST_F(FileBenchEngineTest, StopDuringARealDelayEndsWithinAboutTenMilliseconds) {
  job_.delaySeconds = kMaxWriteDelaySeconds;
  std::atomic<bool> delaying{false};
  onMessage_ = [&](int detail) {
    if (detail == 0 && job_.state.load() == kStateRunning) delaying = true;
  };
  std::chrono::steady_clock::time_point asked;
  std::thread worker([this] { Run(); });
  while (!delaying) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  asked = std::chrono::steady_clock::now();
  job_.state = kStateStopRequested;
  worker.join();
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took, std::chrono::milliseconds(40)) << "a stop waits for one 10 ms step at most";
  EXPECT_EQ(job_.state.load(), kStateStopRequested);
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
}

}  // namespace
}  // namespace kvx
