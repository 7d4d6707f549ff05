#include "jobs/monitor_engine.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace kvx {

namespace {

using Clock = std::chrono::steady_clock;

int64_t NsOf(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Sleeps until when; false when a stop came first.
bool SleepUntil(Clock::time_point when, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  return !wake.wait_until(lock, stop, when, [] { return false; }) && !stop.stop_requested();
}

std::string WhatIsMonitored(const MonitorSource& source) {
  return source.allDisks ? std::string("the disks") : source.diskName;
}

}  // namespace

RunOutcome<MonitorResult> RunMonitor(const MonitorRequest& request, RunFeed<MonitorSample>& feed) {
  RunOutcome<MonitorResult> outcome;
  MonitorResult& result = outcome.result;
  result.allDisks = request.source.allDisks;
  result.intervalNs = request.interval.count();
  const Clock::time_point start = Clock::now();
  CounterReading previous;
  if (!TakeReading(request.source, NsOf(start), previous)) {
    outcome.error = {errno, "read " + request.source.procRoot + "/diskstats"};
    return outcome;
  }
  result.baselineNs = previous.timeNs;
  for (const DiskStatsLine& line : previous.disks) result.names.push_back(line.name);
  if (previous.disks.empty()) {
    outcome.end = RunEnd::kDiskGone;
    outcome.error = {ENODEV, WhatIsMonitored(request.source) + " not listed in diskstats"};
    return outcome;
  }
  for (int k = 1; k <= request.intervals; ++k) {
    if (!SleepUntil(start + k * request.interval, feed.token())) {
      outcome.end = RunEnd::kStopped;
      return outcome;
    }
    CounterReading now;
    if (!TakeReading(request.source, NsOf(Clock::now()), now)) continue;
    MonitorSample sample;
    const SampleResult taken = SampleBetween(previous, now, sample);
    previous = std::move(now);
    if (taken == SampleResult::kGone) {
      outcome.end = RunEnd::kDiskGone;
      outcome.error = {ENODEV, WhatIsMonitored(request.source) + " no longer listed"};
      return outcome;
    }
    if (taken != SampleResult::kSample) continue;
    feed.Publish(sample);
    AddSample(result, std::move(sample));
  }
  outcome.end = RunEnd::kCompleted;
  return outcome;
}

}  // namespace kvx
