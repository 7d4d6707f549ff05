// What the Disk Monitor measures: per sample and per disk, the kernel's
// cumulative counters, what they grew by over the interval and the rates
// that follow; a run's result is the series of its samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk_stats.h"

namespace kvx {

// Rates over one interval, each per second.
struct IoRates {
  int64_t readBytes = 0;
  int64_t writeBytes = 0;
  int64_t reads = 0;
  int64_t writes = 0;
};

// What one reading of the counters gave.
enum class SampleResult {
  kBaseline,  // the first reading after a reset (or after the disk came back): no rate yet
  kSample,    // a rate over the time since the previous reading
  kSkipped,   // no sample this time: the counters could not be read or went backwards
  kGone,      // the disk (every disk summed) is not listed
};

// The counters of the monitored devices at one moment.
struct CounterReading {
  int64_t timeNs = 0;  // on the monotonic clock the readings are taken with
  std::vector<DiskStatsLine> disks;
};

// One disk over one sample's interval.
struct DiskSampleFigures {
  std::string name;       // kernel name
  DiskCounters counters;  // at the interval's end
  DiskCounters delta;     // what they grew by over the interval
  IoRates rates;
};

struct MonitorSample {
  int64_t timeNs = 0;      // the interval's end, on the readings' clock
  int64_t intervalNs = 0;  // since the previous reading
  DiskCounters delta;      // summed over the disks
  IoRates total;           // the rates of the sum
  std::vector<DiskSampleFigures> disks;  // those counted in both readings
};

struct MonitorResult {
  bool allDisks = false;
  std::vector<std::string> names;  // the devices monitored at the start
  int64_t baselineNs = 0;          // the first reading's time
  int64_t intervalNs = 0;          // the interval asked for
  std::vector<MonitorSample> samples;
  int64_t readPeak = 0;   // bytes per second, the highest sample
  int64_t writePeak = 0;
};

// Appends a sample and raises the peaks.
void AddSample(MonitorResult& result, MonitorSample sample);

}  // namespace kvx
