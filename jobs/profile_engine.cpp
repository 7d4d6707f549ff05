#include "jobs/profile_engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "jobs/profile_stats.h"
#include "platform/aligned_buffer.h"

namespace kvx {

namespace {

using Clock = std::chrono::steady_clock;

// The layout of a test file: the whole span written once, in order.
constexpr ProfileShape kLayout = {"layout", ProfilePattern::kSequential, 1 << 20, 8, 1};

// The offsets one thread moves to: in order over its share of the span,
// or blocks drawn at random (xorshift64*, seeded by the thread) over all of it.
class Offsets {
 public:
  Offsets(const ProfileShape& shape, uint64_t span, unsigned thread, unsigned threads)
      : block_(shape.blockBytes), random_(shape.pattern == ProfilePattern::kRandom),
        blocks_(std::max<uint64_t>(span / shape.blockBytes, 1)),
        state_((thread + 1) * 0x9E3779B97F4A7C15ull) {
    const uint64_t share = std::max<uint64_t>(blocks_ / threads, 1);
    first_ = std::min<uint64_t>(share * thread, blocks_ - 1);
    count_ = std::min(share, blocks_ - first_);
  }

  int64_t Next() {
    uint64_t index;
    if (random_) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      index = (state_ * 0x2545F4914F6CDD1Dull) % blocks_;
    } else {
      index = first_ + at_;
      at_ = (at_ + 1) % count_;
    }
    return static_cast<int64_t>(index * block_);
  }

 private:
  uint64_t block_;
  bool random_;
  uint64_t blocks_;
  uint64_t state_;
  uint64_t first_ = 0, count_ = 1, at_ = 0;
};

struct ThreadRun {
  std::vector<uint64_t> latenciesNs;
  double seconds = 0;
  int error = 0;
};

// One thread's transfers, depth in flight, until the time is up, a stop,
// or (with limit) limit transfers; each latency from its queueing to its
// completion. Completions after the end are not counted.
void RunThread(const ProfileRequest& request, const ProfileShape& shape, bool write, Offsets offsets,
               double seconds, uint64_t limit, std::stop_token stop, ThreadRun& out) {
  // Opened here: a ring is used by the thread that made it.
  const std::unique_ptr<IoQueue> ring = request.openQueue(shape.queueDepth);
  if (!ring) {
    out.error = errno ? errno : EINVAL;
    return;
  }
  IoQueue& queue = *ring;
  const unsigned depth = queue.Depth();
  std::vector<AlignedBuffer> buffers;
  for (unsigned k = 0; k < depth; ++k) {
    buffers.emplace_back(shape.blockBytes);
    if (!buffers.back().valid()) {
      out.error = ENOMEM;
      return;
    }
    // Data a drive cannot compress away.
    if (write)
      for (uint32_t b = 0; b < shape.blockBytes; ++b) buffers.back().data()[b] = static_cast<uint8_t>(b * 131 + k * 7 + 1);
  }
  std::vector<Clock::time_point> queued(depth);
  uint64_t issued = 0;
  const auto issue = [&](unsigned slot) {
    if (limit && issued == limit) return false;
    ++issued;
    queued[slot] = Clock::now();
    return queue.Queue({write, buffers[slot].data(), shape.blockBytes, offsets.Next(), slot});
  };
  const Clock::time_point start = Clock::now();
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  bool ending = false;
  for (unsigned slot = 0; slot < depth; ++slot) issue(slot);
  while (queue.InFlight() > 0) {
    IoCompletion done;
    if (!queue.Wait(done)) {
      out.error = errno;
      return;
    }
    const Clock::time_point now = Clock::now();
    if (done.result != static_cast<int64_t>(shape.blockBytes)) {
      if (!out.error) out.error = done.result < 0 ? static_cast<int>(-done.result) : EIO;
      ending = true;
    }
    if (ending) continue;
    out.latenciesNs.push_back(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - queued[done.tag]).count()));
    out.seconds = std::chrono::duration<double>(now - start).count();
    ending = (!limit && now >= deadline) || stop.stop_requested();
    if (!ending && !issue(static_cast<unsigned>(done.tag)) && limit == 0) ending = true;
  }
}

// One profile in one direction on all its threads; false with errno in
// error when a queue could not be had or a transfer failed.
bool Measure(const ProfileRequest& request, const ProfileShape& shape, bool write, double seconds,
             uint64_t limit, std::stop_token stop, ProfileFigures& figures, int& error) {
  std::vector<ThreadRun> runs(shape.threads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < shape.threads; ++t) {
    Offsets offsets(shape, request.spanBytes, t, shape.threads);
    threads.emplace_back(RunThread, std::cref(request), std::cref(shape), write, offsets, seconds,
                         limit, stop, std::ref(runs[t]));
  }
  for (std::thread& t : threads) t.join();
  std::vector<uint64_t> latencies;
  double longest = 0;
  for (ThreadRun& run : runs) {
    if (run.error) {
      error = run.error;
      return false;
    }
    latencies.insert(latencies.end(), run.latenciesNs.begin(), run.latenciesNs.end());
    longest = std::max(longest, run.seconds);
  }
  figures = ProfileFiguresOf(shape, write, longest, latencies);
  return true;
}

}  // namespace

std::span<const ProfileShape> DefaultProfiles() {
  static constexpr ProfileShape kSpecs[] = {
      {"SEQ1M Q8T1", ProfilePattern::kSequential, 1 << 20, 8, 1},
      {"SEQ1M Q1T1", ProfilePattern::kSequential, 1 << 20, 1, 1},
      {"RND4K Q32T1", ProfilePattern::kRandom, 4096, 32, 1},
      {"RND4K Q1T1", ProfilePattern::kRandom, 4096, 1, 1},
  };
  return kSpecs;
}

std::span<const ProfileShape> NvmeProfiles() {
  static constexpr ProfileShape kSpecs[] = {
      {"SEQ1M Q8T1", ProfilePattern::kSequential, 1 << 20, 8, 1},
      {"SEQ128K Q32T1", ProfilePattern::kSequential, 128 << 10, 32, 1},
      {"RND4K Q32T16", ProfilePattern::kRandom, 4096, 32, 16},
      {"RND4K Q1T1", ProfilePattern::kRandom, 4096, 1, 1},
  };
  return kSpecs;
}

std::span<const ProfileShape> ProfileSet(const std::string& name) {
  if (name == "default") return DefaultProfiles();
  if (name == "nvme") return NvmeProfiles();
  return {};
}

RunOutcome<ProfileResult> RunProfiles(const ProfileRequest& request, RunFeed<ProfileResult>& feed) {
  RunOutcome<ProfileResult> outcome;
  ProfileResult& r = outcome.result;
  r.model = request.model;
  r.target = request.target;
  r.onFile = request.onFile;
  r.set = request.set;
  r.spanBytes = request.spanBytes;
  r.secondsPerProfile = request.seconds;
  const auto failed = [&](int error, const std::string& what) {
    outcome.error = {error, what};
    outcome.end = RunEnd::kFailed;
    return std::move(outcome);
  };
  if (request.shapes.empty() || request.spanBytes < (1u << 20) || !request.openQueue)
    return failed(EINVAL, "no profile, no region of at least 1 MiB, or no target");
  // Reads of a file of our own find data only where it was written.
  ProfileFigures laidOut;
  int error = 0;
  if (request.onFile && !Measure(request, kLayout, true, 0, request.spanBytes / kLayout.blockBytes,
                                 feed.token(), laidOut, error))
    return failed(error, "lay out the test file " + request.target);
  for (const bool write : {false, true}) {
    if (write && !request.writes) break;
    for (const ProfileShape& shape : request.shapes) {
      if (feed.StopRequested()) {
        outcome.end = RunEnd::kStopped;
        return outcome;
      }
      ProfileFigures figures;
      if (!Measure(request, shape, write, request.seconds, 0, feed.token(), figures, error))
        return failed(error, std::string(write ? "write" : "read") + " of " + shape.name + " on " + request.target);
      if (feed.StopRequested()) {
        outcome.end = RunEnd::kStopped;
        return outcome;
      }
      r.profiles.push_back(figures);
      feed.Publish(r);
    }
  }
  outcome.end = RunEnd::kCompleted;
  return outcome;
}

}  // namespace kvx
