// What a test's worker is handed and what it hands back: a stop token, a
// feed that passes snapshots of its result on by value without waiting for
// whoever draws them, and at its end the result with how the run ended.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>

namespace kvx {

// How a run ended.
enum class RunEnd {
  kCompleted,
  kStopped,      // a stop was asked for (the Stop button, a signal)
  kFailed,       // it could not start or go on: see RunError
  kDiskGone,     // the disk went away; nothing measured after that is true of it
  kWriteRefused, // the first write found the disk in use and wrote nothing
};

// Why a run failed: the system's error and what was being done.
struct RunError {
  int errnum = 0;       // errno; 0 where none applies
  std::string context;  // "read at LBA 2048", "open /dev/sdb"
};

template <class Result>
struct RunOutcome {
  RunEnd end = RunEnd::kFailed;
  RunError error;
  Result result;  // what was measured up to the end, whatever the end
};

// How often a feed passes a snapshot on: a page redraws at most this often,
// and the measuring loop copies its result no more often.
inline constexpr std::chrono::milliseconds kSnapshotInterval{50};

template <class Snapshot>
class RunFeed {
 public:
  // sink receives each snapshot on the worker's thread and must not wait
  // for anyone (the run host posts it to the page's thread).
  using Sink = std::function<void(Snapshot)>;

  RunFeed(std::stop_token stop, Sink sink,
          std::chrono::steady_clock::duration interval = kSnapshotInterval)
      : stop_(std::move(stop)), sink_(std::move(sink)), interval_(interval) {}

  bool StopRequested() const noexcept { return stop_.stop_requested(); }
  const std::stop_token& token() const noexcept { return stop_; }

  // Passes a copy on unless the last one went less than the interval ago.
  void Offer(const Snapshot& snapshot) {
    if (std::chrono::steady_clock::now() - last_ < interval_) return;
    Publish(snapshot);
  }
  // Passes a copy on now: a moment the viewer must not miss.
  void Publish(const Snapshot& snapshot) {
    last_ = std::chrono::steady_clock::now();
    if (sink_) sink_(snapshot);
  }

 private:
  std::stop_token stop_;
  Sink sink_;
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace kvx
