// The Disk Monitor's engine: per-second read and write rates of one disk or
// of all disks from the kernel's cumulative counters, the 2,048-second ring
// of samples, the peaks and the six value texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/disk_stats.h"

namespace kvx {

constexpr int kRingSize = 2048;
// Decades of KB/s over the chart's height (1 to 1,000,000 KB/s).
constexpr double kLogDecades = 6.0;

// One second's rates, each per second.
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
  kSkipped,   // no sample this second: the counters could not be read or went backwards
  kGone,      // the disk (every disk summed) is not listed
};

// Turns readings of cumulative counters into rates over the real time
// between two readings.
class DiskRateSampler {
 public:
  // Forgets the previous reading; the next one is a baseline.
  void Reset();
  // One reading of every device at nowNs (a monotonic clock), summed over
  // names; out is set for kSample only. A device that appears is counted
  // from its second reading on; a counter that went backwards (a replaced
  // device, a reset) skips the second instead of giving a huge rate.
  SampleResult Take(const std::vector<DiskStatsLine>& lines, const std::vector<std::string>& names,
                    int64_t nowNs, IoRates& out);

 private:
  std::map<std::string, DiskCounters> previous_;
  int64_t previousNs_ = 0;
};

// The samples since the last reset, in bytes per second.
struct IoHistory {
  int32_t ringIndex = 0;  // slot of the next sample
  int64_t readPeak = 0;
  int64_t readRate[kRingSize] = {};
  int64_t writePeak = 0;
  int64_t writeRate[kRingSize] = {};
  int32_t axisShown = 0;  // the chart draws its grid and labels only when set
};

// The six value texts (UTF-8).
struct MonitorTexts {
  std::string readSpeed;
  std::string readPeak;
  std::string readIo;
  std::string writeSpeed;
  std::string writePeak;
  std::string writeIo;
};

// A sample updates peaks, texts and the ring; a gone disk shows "-" for its
// speeds and operations and stores zero samples; a baseline or a skipped
// second changes nothing. Returns whether the ring advanced.
bool ApplySample(SampleResult result, const IoRates& rates, IoHistory& history, MonitorTexts& texts);

// The monitor of one disk (by kernel name) or of all disks, reading
// procRoot/diskstats and, for all disks, sysRoot/block.
class DiskMonitor {
 public:
  explicit DiskMonitor(std::string procRoot = "/proc", std::string sysRoot = "/sys");

  // Clears history and texts and takes the baseline reading; false when
  // the counters cannot be read at all.
  bool Reset(const std::string& diskName, bool allDisks, int64_t nowNs);
  // One second's reading and its effect on history and texts.
  SampleResult Tick(int64_t nowNs);

  IoHistory& history() { return history_; }
  const IoHistory& history() const { return history_; }
  const MonitorTexts& texts() const { return texts_; }
  // The rates of the last kSample.
  const IoRates& lastRates() const { return rates_; }

 private:
  SampleResult Read(int64_t nowNs);

  std::string procRoot_;
  std::string sysRoot_;
  std::string diskName_;
  bool allDisks_ = false;
  DiskRateSampler sampler_;
  IoHistory history_;
  MonitorTexts texts_;
  IoRates rates_;
  std::vector<DiskStatsLine> lines_;
};

// The rate as the monitor shows it: "%.0f MB/秒" above 100 MB/s, "%.1f MB/秒"
// from 1,024,000 bytes/s, else whole KB/s ("1 KB/秒" for 1 to 1,023 bytes/s).
std::string FormatRate(int64_t bytesPerSecond);
// Operations per second: "%d/秒".
std::string IoText(int64_t perSecond);

// The row height of a value on the chart's logarithmic scale: the integer
// part of height x log10(value) / 6; 0 for values up to 1.
int LogScaleRow(int height, double value);
// The ring slot n samples before slot index (n = 1 is the newest when index
// is the ring index).
int RingSlotBack(int index, int n);

}  // namespace kvx
