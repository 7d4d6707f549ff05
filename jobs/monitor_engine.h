// The Disk Monitor as a run of its own (the command line's): the counters
// sampled on a steady grid for a set number of intervals.
#pragma once

#include <chrono>

#include "jobs/disk_monitor.h"
#include "jobs/disk_monitor_result.h"
#include "jobs/run_feed.h"

namespace kvx {

struct MonitorRequest {
  MonitorSource source;
  std::chrono::nanoseconds interval = std::chrono::seconds(1);
  int intervals = 1;  // how many; each ends in a sample unless it is skipped
};

// Takes the baseline, then one reading at the end of each interval (counted
// from the baseline, so a late reading does not shift the next), publishing
// each sample. Completed after the last interval; failed when the counters
// cannot be read at the start; disk gone when the monitored disk (every
// disk) is no longer listed; stopped at a stop. An interval whose counters
// could not be read or went backwards leaves no sample.
RunOutcome<MonitorResult> RunMonitor(const MonitorRequest& request, RunFeed<MonitorSample>& feed);

}  // namespace kvx
