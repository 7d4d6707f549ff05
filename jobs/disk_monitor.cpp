#include "jobs/disk_monitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/fill_text.h"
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

DiskCounters Delta(const DiskCounters& now, const DiskCounters& before) {
  return {now.readsCompleted - before.readsCompleted, now.sectorsRead - before.sectorsRead,
          now.writesCompleted - before.writesCompleted, now.sectorsWritten - before.sectorsWritten};
}

void Accumulate(DiskCounters& sum, const DiskCounters& delta) {
  sum.readsCompleted += delta.readsCompleted;
  sum.sectorsRead += delta.sectorsRead;
  sum.writesCompleted += delta.writesCompleted;
  sum.sectorsWritten += delta.sectorsWritten;
}

IoRates RatesOf(const DiskCounters& delta, int64_t elapsedNs) {
  return {PerSecond(delta.sectorsRead, kDiskStatsSectorBytes, elapsedNs),
          PerSecond(delta.sectorsWritten, kDiskStatsSectorBytes, elapsedNs),
          PerSecond(delta.readsCompleted, 1, elapsedNs),
          PerSecond(delta.writesCompleted, 1, elapsedNs)};
}

}  // namespace

void AddSample(MonitorResult& result, MonitorSample sample) {
  result.readPeak = std::max(result.readPeak, sample.total.readBytes);
  result.writePeak = std::max(result.writePeak, sample.total.writeBytes);
  result.samples.push_back(std::move(sample));
}

CounterReading ReadingOf(const std::vector<DiskStatsLine>& lines,
                         const std::vector<std::string>& names, int64_t timeNs) {
  CounterReading reading;
  reading.timeNs = timeNs;
  for (const std::string& name : names)
    if (const DiskStatsLine* line = FindDiskStats(lines, name)) reading.disks.push_back(*line);
  return reading;
}

SampleResult SampleBetween(const CounterReading& before, const CounterReading& now,
                           MonitorSample& out) {
  if (now.disks.empty()) return SampleResult::kGone;
  if (before.disks.empty()) return SampleResult::kBaseline;
  const int64_t elapsedNs = now.timeNs - before.timeNs;
  if (elapsedNs <= 0) return SampleResult::kSkipped;
  MonitorSample sample;
  sample.timeNs = now.timeNs;
  sample.intervalNs = elapsedNs;
  for (const DiskStatsLine& line : now.disks) {
    const DiskStatsLine* old = FindDiskStats(before.disks, line.name);
    if (!old) continue;
    if (WentBackwards(line.counters, old->counters)) return SampleResult::kSkipped;
    DiskSampleFigures disk{line.name, line.counters, Delta(line.counters, old->counters), {}};
    disk.rates = RatesOf(disk.delta, elapsedNs);
    Accumulate(sample.delta, disk.delta);
    sample.disks.push_back(std::move(disk));
  }
  sample.total = RatesOf(sample.delta, elapsedNs);
  out = std::move(sample);
  return SampleResult::kSample;
}

std::vector<std::string> MonitoredNames(const MonitorSource& source) {
  if (source.allDisks) return AllDiskNames(source.sysRoot);
  if (IsAttachedDisk(source.sysRoot, source.diskName)) return {source.diskName};
  return {};
}

bool TakeReading(const MonitorSource& source, int64_t nowNs, CounterReading& out) {
  std::vector<DiskStatsLine> lines;
  if (!ReadDiskStats(source.procRoot, lines)) return false;
  out = ReadingOf(lines, MonitoredNames(source), nowNs);
  return true;
}

bool ApplySample(SampleResult result, const IoRates& rates, IoHistory& history,
                 MonitorTexts& texts, Wording wording) {
  if (result != SampleResult::kSample && result != SampleResult::kGone) return false;
  const bool gone = result == SampleResult::kGone;
  const int64_t read = gone ? 0 : rates.readBytes;
  const int64_t write = gone ? 0 : rates.writeBytes;
  history.readPeak = std::max(history.readPeak, read);
  history.writePeak = std::max(history.writePeak, write);
  texts.readPeak = FormatRate(history.readPeak, wording);
  texts.writePeak = FormatRate(history.writePeak, wording);
  texts.readSpeed = gone ? kNoValue : FormatRate(read, wording);
  texts.writeSpeed = gone ? kNoValue : FormatRate(write, wording);
  texts.readIo = gone ? kNoValue : IoText(rates.reads, wording);
  texts.writeIo = gone ? kNoValue : IoText(rates.writes, wording);
  history.readRate[history.ringIndex] = read;
  history.writeRate[history.ringIndex] = write;
  history.ringIndex = (history.ringIndex + 1) % kRingSize;
  return true;
}

DiskMonitor::DiskMonitor(std::string procRoot, std::string sysRoot, Wording wording)
    : wording_(wording) {
  source_.procRoot = std::move(procRoot);
  source_.sysRoot = std::move(sysRoot);
}

bool DiskMonitor::Reset(const std::string& diskName, bool allDisks, int64_t nowNs) {
  source_.diskName = diskName;
  source_.allDisks = allDisks;
  previous_ = CounterReading{};
  history_ = IoHistory{};
  texts_ = MonitorTexts{};
  result_ = MonitorResult{};
  result_.allDisks = allDisks;
  result_.names = MonitoredNames(source_);
  result_.baselineNs = nowNs;
  return Read(nowNs) != SampleResult::kSkipped;
}

SampleResult DiskMonitor::Tick(int64_t nowNs) {
  const SampleResult result = Read(nowNs);
  const IoRates rates = result == SampleResult::kSample ? result_.samples.back().total : IoRates{};
  ApplySample(result, rates, history_, texts_, wording_);
  return result;
}

SampleResult DiskMonitor::Read(int64_t nowNs) {
  CounterReading now;
  if (!TakeReading(source_, nowNs, now)) return SampleResult::kSkipped;
  MonitorSample sample;
  const SampleResult result = SampleBetween(previous_, now, sample);
  previous_ = std::move(now);
  if (result == SampleResult::kSample) {
    // The result spans what the chart can show.
    if (result_.samples.size() >= static_cast<size_t>(kRingSize))
      result_.samples.erase(result_.samples.begin());
    AddSample(result_, std::move(sample));
  }
  return result;
}

std::string FormatRate(int64_t bytesPerSecond, Wording wording) {
  if (bytesPerSecond >= kOneMegabyteRateFloor) {
    const double megabytes = static_cast<double>(bytesPerSecond) / kBytesPerMegabyte;
    return FixedText(megabytes, megabytes > 100 ? 0 : 1) + " " + wording(KVX_TRANSLATE_NOOP("kvx", "MB/秒"));
  }
  const int64_t kilobytes = bytesPerSecond >= 1 && bytesPerSecond <= 1023 ? 1 : bytesPerSecond >> 10;
  return std::to_string(kilobytes) + " " + wording(KVX_TRANSLATE_NOOP("kvx", "KB/秒"));
}

std::string IoText(int64_t perSecond, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1/秒")), {std::to_string(perSecond)});
}

int LogScaleRow(int height, double value) {
  if (value <= 1) return 0;
  return static_cast<int>(height * std::log10(value) / kLogDecades);
}

int RingSlotBack(int index, int n) { return ((index - n) % kRingSize + kRingSize) % kRingSize; }

}  // namespace kvx
