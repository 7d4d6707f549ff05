// The queue-depth profiles: for each profile, reads (and writes, where
// allowed) of its block size kept its depth deep on each of its threads
// for a set time, over a region of a disk or of a test file of its own.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "jobs/profile_result.h"
#include "jobs/run_feed.h"
#include "platform/io_queue.h"

namespace kvx {

constexpr double kProfileSeconds = 5.0;
constexpr uint64_t kProfileSpanBytes = uint64_t{1} << 30;  // 1 GiB, as the desktop benchmarks test

struct ProfileRequest {
  std::string model;
  std::string target;
  bool onFile = false;
  std::string set = "default";
  std::span<const ProfileShape> shapes;
  bool writes = false;     // also the write direction of every profile
  uint64_t spanBytes = 0;  // a whole number of the largest block
  double seconds = kProfileSeconds;
  // A queue of depth transfers on the target, one per thread; null when none can be had.
  std::function<std::unique_ptr<IoQueue>(unsigned depth)> openQueue;
};

// The set a name chooses ("default", "nvme"); empty for another name.
std::span<const ProfileShape> ProfileSet(const std::string& name);

// Every profile's reads, then (when asked) its writes; a snapshot after
// each. Completed; stopped at a stop (what was measured stays); failed
// when a queue could not be had or a transfer failed, with its errno.
RunOutcome<ProfileResult> RunProfiles(const ProfileRequest& request, RunFeed<ProfileResult>& feed);

}  // namespace kvx
