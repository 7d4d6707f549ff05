// The queue-depth profiles' engine on a loop device through io_uring: the
// depth it is asked for is what stands in flight, a layout moves exactly
// the region, and the figures count only what completed in their time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "jobs/profile_engine.h"
#include "platform/linux_disk_handle.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

// A queue that counts what passes through it.
class CountingQueue : public IoQueue {
 public:
  struct Counts {
    std::atomic<unsigned> mostInFlight{0};
    std::atomic<uint64_t> readBytes{0}, writeBytes{0}, completions{0};
  };
  CountingQueue(std::unique_ptr<IoQueue> inner, Counts& counts) : inner_(std::move(inner)), counts_(counts) {}
  unsigned Depth() const override { return inner_->Depth(); }
  unsigned InFlight() const override { return inner_->InFlight(); }
  bool Queue(const IoRequest& request) override {
    if (!inner_->Queue(request)) return false;
    writes_[request.tag % 64] = request.write;
    unsigned seen = counts_.mostInFlight;
    while (inner_->InFlight() > seen && !counts_.mostInFlight.compare_exchange_weak(seen, inner_->InFlight())) {
    }
    return true;
  }
  bool Wait(IoCompletion& out) override {
    if (!inner_->Wait(out)) return false;
    ++counts_.completions;
    if (out.result > 0) (writes_[out.tag % 64] ? counts_.writeBytes : counts_.readBytes) += static_cast<uint64_t>(out.result);
    return true;
  }

 private:
  std::unique_ptr<IoQueue> inner_;
  Counts& counts_;
  bool writes_[64] = {};
};

TEST(ProfileLoop, TheAskedDepthStandsInFlightAndTheLayoutMovesTheRegion) {
  constexpr uint64_t kSpan = 16 << 20;
  KVX_ATTACH_LOOP(loop, kSpan);
  int error = 0;
  std::shared_ptr<DiskHandle> handle = OpenBlockDevice(loop.device(), true, &error);
  ASSERT_TRUE(handle) << error;
  static constexpr ProfileShape kSpecs[] = {
      {"RND4K Q16T1", ProfilePattern::kRandom, 4096, 16, 1},
      {"SEQ128K Q4T2", ProfilePattern::kSequential, 128 << 10, 4, 2},
  };
  CountingQueue::Counts counts;
  ProfileRequest request;
  request.target = loop.device();
  request.onFile = true;  // laid out first, as a test file is
  request.shapes = kSpecs;
  request.writes = true;
  request.spanBytes = kSpan;
  request.seconds = 0.3;
  request.openQueue = [&](unsigned depth) -> std::unique_ptr<IoQueue> {
    auto ring = handle->OpenQueue(depth);
    if (!ring) return nullptr;
    return std::make_unique<CountingQueue>(std::move(ring), counts);
  };
  RunFeed<ProfileResult> feed({}, {});
  const RunOutcome<ProfileResult> outcome = RunProfiles(request, feed);
  ASSERT_EQ(RunEnd::kCompleted, outcome.end) << outcome.error.context;
  const ProfileResult& r = outcome.result;
  ASSERT_EQ(4u, r.profiles.size());
  EXPECT_EQ(16u, counts.mostInFlight.load());
  uint64_t read = 0, written = 0, transfers = 0;
  for (const ProfileFigures& f : r.profiles) {
    SCOPED_TRACE(f.shape.name);
    EXPECT_GT(f.transfers, 0u);
    EXPECT_EQ(f.transfers * f.shape.blockBytes, f.bytes);
    EXPECT_NEAR(0.3, f.seconds, 0.1);
    EXPECT_GT(f.latencyUs.p50, 0);
    EXPECT_LE(f.latencyUs.p50, f.latencyUs.p99);
    EXPECT_LE(f.latencyUs.p99, f.latencyUs.p999);
    EXPECT_LE(f.latencyUs.p999, f.latencyUs.max);
    (f.write ? written : read) += f.bytes;
    transfers += f.transfers;
  }
  // What completed after a profile's time is not counted: at most a
  // queue's worth a thread.
  EXPECT_GE(counts.readBytes.load(), read);
  EXPECT_LE(counts.readBytes.load(), read + 16 * 4096 + 2 * 4 * (128 << 10));
  // The layout wrote the region exactly once before the profiles.
  EXPECT_GE(counts.writeBytes.load(), kSpan + written);
  EXPECT_LE(counts.writeBytes.load(), kSpan + written + 16 * 4096 + 2 * 4 * (128 << 10));
  EXPECT_GE(counts.completions.load(), transfers + kSpan / (1 << 20));
}

}  // namespace
}  // namespace kvx
