// The Disk Monitor's engine: per-second read and write rates of one disk or
// of all disks from the kernel's cumulative counters, the 2,048-second ring
// of samples, the peaks and the six value texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/disk_monitor_result.h"
#include "platform/disk_stats.h"
#include "platform/wording.h"

namespace kvx {

constexpr int kRingSize = 2048;
// Decades of KB/s over the chart's height (1 to 1,000,000 KB/s).
constexpr double kLogDecades = 6.0;

// The counters of the devices named, as lines lists them at timeNs; a name
// not listed is left out.
CounterReading ReadingOf(const std::vector<DiskStatsLine>& lines,
                         const std::vector<std::string>& names, int64_t timeNs);

// The sample between two readings, a pure function of them: kGone when now
// holds no device, kBaseline when before holds none, kSkipped when a
// counter went backwards (a replaced device, a reset) or no time passed,
// else kSample with out filled. A device counts from its second reading
// on (it must be in both).
SampleResult SampleBetween(const CounterReading& before, const CounterReading& now,
                           MonitorSample& out);

// Where the monitor reads and what it monitors: one disk by kernel name or
// all disks.
struct MonitorSource {
  std::string procRoot = "/proc";
  std::string sysRoot = "/sys";
  std::string diskName;
  bool allDisks = false;
};

// The devices monitored now: all disks, or the one disk while it is
// attached (none otherwise).
std::vector<std::string> MonitoredNames(const MonitorSource& source);
// Reads procRoot/diskstats into out for the monitored devices at nowNs;
// false (out untouched) when the counters cannot be read.
bool TakeReading(const MonitorSource& source, int64_t nowNs, CounterReading& out);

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
bool ApplySample(SampleResult result, const IoRates& rates, IoHistory& history, MonitorTexts& texts,
                 Wording wording = SourceWording);

// The page's monitor of one disk (by kernel name) or of all disks: each
// tick's sample goes into the ring, the texts (in its wording) and the result.
class DiskMonitor {
 public:
  explicit DiskMonitor(std::string procRoot = "/proc", std::string sysRoot = "/sys",
                       Wording wording = SourceWording);

  // Clears history, texts and result and takes the baseline reading; false
  // when the counters cannot be read at all.
  bool Reset(const std::string& diskName, bool allDisks, int64_t nowNs);
  // One reading and its effect on history, texts and result.
  SampleResult Tick(int64_t nowNs);

  IoHistory& history() { return history_; }
  const IoHistory& history() const { return history_; }
  const MonitorTexts& texts() const { return texts_; }
  // The samples of the ring's span, oldest first.
  const MonitorResult& result() const { return result_; }

 private:
  SampleResult Read(int64_t nowNs);

  MonitorSource source_;
  CounterReading previous_;
  IoHistory history_;
  MonitorTexts texts_;
  MonitorResult result_;
  Wording wording_;
};

// The rate as the monitor shows it: "%.0f MB/秒" above 100 MB/s, "%.1f MB/秒"
// from 1,024,000 bytes/s, else whole KB/s ("1 KB/秒" for 1 to 1,023 bytes/s).
std::string FormatRate(int64_t bytesPerSecond, Wording wording = SourceWording);
// Operations per second: "%d/秒".
std::string IoText(int64_t perSecond, Wording wording = SourceWording);

// The row height of a value on the chart's logarithmic scale: the integer
// part of height x log10(value) / 6; 0 for values up to 1.
int LogScaleRow(int height, double value);
// The ring slot n samples before slot index (n = 1 is the newest when index
// is the ring index).
int RingSlotBack(int index, int n);

}  // namespace kvx
