#include "jobs/disk_monitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/number_text.h"

namespace kvx {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kOneMegabyteRateFloor = 1024000;
constexpr double kBytesPerMegabyte = 1048576.0;
const char kNoValue[] = "-";

// delta x unit per second over elapsedNs, without overflow for any 64-bit
// delta (the product stays below 2^104) and clamped to the 64-bit range.
int64_t PerSecond(uint64_t delta, uint64_t unit, int64_t elapsedNs) {
  const unsigned __int128 rate = static_cast<unsigned __int128>(delta) * unit * kNsPerSecond /
                                 static_cast<uint64_t>(elapsedNs);
  constexpr auto kMax = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(std::min(rate, kMax));
}

bool WentBackwards(const DiskCounters& now, const DiskCounters& before) {
  return now.readsCompleted < before.readsCompleted || now.sectorsRead < before.sectorsRead ||
         now.writesCompleted < before.writesCompleted ||
         now.sectorsWritten < before.sectorsWritten;
}

}  // namespace

void DiskRateSampler::Reset() {
  previous_.clear();
  previousNs_ = 0;
}

SampleResult DiskRateSampler::Take(const std::vector<DiskStatsLine>& lines,
                                   const std::vector<std::string>& names, int64_t nowNs,
                                   IoRates& out) {
  std::map<std::string, DiskCounters> current;
  for (const std::string& name : names)
    if (const DiskStatsLine* line = FindDiskStats(lines, name)) current[name] = line->counters;
  if (current.empty()) {
    Reset();
    return SampleResult::kGone;
  }
  const bool baseline = previous_.empty();
  const int64_t elapsedNs = nowNs - previousNs_;
  DiskCounters delta;
  bool backwards = false;
  for (const auto& [name, counters] : current) {
    const auto before = previous_.find(name);
    if (before == previous_.end()) continue;
    const DiskCounters& old = before->second;
    backwards = backwards || WentBackwards(counters, old);
    delta.readsCompleted += counters.readsCompleted - old.readsCompleted;
    delta.sectorsRead += counters.sectorsRead - old.sectorsRead;
    delta.writesCompleted += counters.writesCompleted - old.writesCompleted;
    delta.sectorsWritten += counters.sectorsWritten - old.sectorsWritten;
  }
  previous_ = std::move(current);
  previousNs_ = nowNs;
  if (baseline) return SampleResult::kBaseline;
  if (backwards || elapsedNs <= 0) return SampleResult::kSkipped;
  out.readBytes = PerSecond(delta.sectorsRead, kDiskStatsSectorBytes, elapsedNs);
  out.writeBytes = PerSecond(delta.sectorsWritten, kDiskStatsSectorBytes, elapsedNs);
  out.reads = PerSecond(delta.readsCompleted, 1, elapsedNs);
  out.writes = PerSecond(delta.writesCompleted, 1, elapsedNs);
  return SampleResult::kSample;
}

bool ApplySample(SampleResult result, const IoRates& rates, IoHistory& history,
                 MonitorTexts& texts) {
  if (result != SampleResult::kSample && result != SampleResult::kGone) return false;
  const bool gone = result == SampleResult::kGone;
  const int64_t read = gone ? 0 : rates.readBytes;
  const int64_t write = gone ? 0 : rates.writeBytes;
  history.readPeak = std::max(history.readPeak, read);
  history.writePeak = std::max(history.writePeak, write);
  texts.readPeak = FormatRate(history.readPeak);
  texts.writePeak = FormatRate(history.writePeak);
  texts.readSpeed = gone ? kNoValue : FormatRate(read);
  texts.writeSpeed = gone ? kNoValue : FormatRate(write);
  texts.readIo = gone ? kNoValue : IoText(rates.reads);
  texts.writeIo = gone ? kNoValue : IoText(rates.writes);
  history.readRate[history.ringIndex] = read;
  history.writeRate[history.ringIndex] = write;
  history.ringIndex = (history.ringIndex + 1) % kRingSize;
  return true;
}

DiskMonitor::DiskMonitor(std::string procRoot, std::string sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

bool DiskMonitor::Reset(const std::string& diskName, bool allDisks, int64_t nowNs) {
  diskName_ = diskName;
  allDisks_ = allDisks;
  sampler_.Reset();
  history_ = IoHistory{};
  texts_ = MonitorTexts{};
  rates_ = IoRates{};
  return Read(nowNs) != SampleResult::kSkipped;
}

SampleResult DiskMonitor::Tick(int64_t nowNs) {
  const SampleResult result = Read(nowNs);
  ApplySample(result, rates_, history_, texts_);
  return result;
}

SampleResult DiskMonitor::Read(int64_t nowNs) {
  if (!ReadDiskStats(procRoot_, lines_)) return SampleResult::kSkipped;
  std::vector<std::string> names;
  if (allDisks_)
    names = AllDiskNames(sysRoot_);
  else if (IsAttachedDisk(sysRoot_, diskName_))
    names = {diskName_};
  IoRates rates;
  const SampleResult result = sampler_.Take(lines_, names, nowNs, rates);
  if (result == SampleResult::kSample) rates_ = rates;
  return result;
}

std::string FormatRate(int64_t bytesPerSecond) {
  if (bytesPerSecond >= kOneMegabyteRateFloor) {
    const double megabytes = static_cast<double>(bytesPerSecond) / kBytesPerMegabyte;
    return FixedText(megabytes, megabytes > 100 ? 0 : 1) + " MB/秒";
  }
  if (bytesPerSecond >= 1 && bytesPerSecond <= 1023) return "1 KB/秒";
  return std::to_string(bytesPerSecond >> 10) + " KB/秒";
}

std::string IoText(int64_t perSecond) { return std::to_string(perSecond) + "/秒"; }

int LogScaleRow(int height, double value) {
  if (value <= 1) return 0;
  return static_cast<int>(height * std::log10(value) / kLogDecades);
}

int RingSlotBack(int index, int n) { return ((index - n) % kRingSize + kRingSize) % kRingSize; }

}  // namespace kvx
