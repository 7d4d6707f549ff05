#include "jobs/disk_monitor.h"

#include <gtest/gtest.h>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

const std::string kData = KVX_TEST_DATA "/diskstats/";
constexpr int64_t kSecond = 1000000000;

std::vector<DiskStatsLine> Lines(const std::string& procRoot) {
  std::vector<DiskStatsLine> lines;
  EXPECT_TRUE(ReadDiskStats(kData + procRoot, lines));
  return lines;
}

TEST(FormatRate, TextsByRange) {
  const struct {
    int64_t bytesPerSecond;
    const char* text;
  } cases[] = {
      {0, "0 KB/秒"},
      {1, "1 KB/秒"},
      {500, "1 KB/秒"},
      {1023, "1 KB/秒"},
      {1024, "1 KB/秒"},
      {1023999, "999 KB/秒"},
      {1024000, "1.0 MB/秒"},
      {50000000, "47.7 MB/秒"},
      {104857600, "100.0 MB/秒"},
      {150000000, "143 MB/秒"},
      {8000000000, "7629 MB/秒"},
      {-2048, "-2 KB/秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytesPerSecond);
    EXPECT_EQ(c.text, FormatRate(c.bytesPerSecond));
  }
  EXPECT_EQ("42/秒", IoText(42));
}

// A sampler over a series of readings, as the page and the command line
// take them: each sample is the pure function of the last two readings.
struct Sampler {
  SampleResult Take(const std::vector<DiskStatsLine>& lines, const std::vector<std::string>& names,
                    int64_t nowNs, IoRates& rates) {
    CounterReading now = ReadingOf(lines, names, nowNs);
    const SampleResult result = SampleBetween(previous, now, sample);
    previous = std::move(now);
    if (result == SampleResult::kSample) rates = sample.total;
    return result;
  }
  CounterReading previous;
  MonitorSample sample;
};

// Two readings one second apart of the fixture kernels: deltas of one disk
// and of all disks, never a partition or a stacked device counted twice.
TEST(SampleBetween, RatesOfOneDiskAndOfAllDisks) {
  struct Case {
    const char* what;
    const char* before;
    const char* after;
    std::vector<std::string> names;
    IoRates rates;
  };
  const Case cases[] = {
      {"sda, 4.x", "kernel4/proc_a", "kernel4/proc_b", {"sda"}, {204800 * 512, 4096 * 512, 100, 50}},
      {"all of 4.x: sda and sr0", "kernel4/proc_a", "kernel4/proc_b",
       AllDiskNames(kData + "kernel4/sys"), {204808 * 512, 4096 * 512, 102, 50}},
      {"nvme0n1, 5.5+", "kernel5/proc_a", "kernel5/proc_b", {"nvme0n1"},
       {1048576LL * 512, 2097152LL * 512, 512, 1024}},
      {"all of 5.5+: no md0, no zram0", "kernel5/proc_a", "kernel5/proc_b",
       AllDiskNames(kData + "kernel5/sys"), {1048576LL * 512, 4194304LL * 512, 512, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sampler sampler;
    IoRates rates;
    ASSERT_EQ(SampleResult::kBaseline, sampler.Take(Lines(c.before), c.names, 5 * kSecond, rates));
    ASSERT_EQ(SampleResult::kSample, sampler.Take(Lines(c.after), c.names, 6 * kSecond, rates));
    EXPECT_EQ(c.rates.readBytes, rates.readBytes);
    EXPECT_EQ(c.rates.writeBytes, rates.writeBytes);
    EXPECT_EQ(c.rates.reads, rates.reads);
    EXPECT_EQ(c.rates.writes, rates.writes);
    // The sample keeps what it comes from: each disk's counters and deltas,
    // which add up to the sum the rates are of, over one second.
    const MonitorSample& sample = sampler.sample;
    EXPECT_EQ(kSecond, sample.intervalNs);
    EXPECT_EQ(6 * kSecond, sample.timeNs);
    ASSERT_EQ(c.names.size(), sample.disks.size());
    uint64_t sectors = 0;
    const std::vector<DiskStatsLine> linesBefore = Lines(c.before), linesAfter = Lines(c.after);
    for (const DiskSampleFigures& disk : sample.disks) {
      SCOPED_TRACE(disk.name);
      const DiskStatsLine* before = FindDiskStats(linesBefore, disk.name);
      const DiskStatsLine* after = FindDiskStats(linesAfter, disk.name);
      ASSERT_TRUE(before && after);
      EXPECT_EQ(after->counters.sectorsRead, disk.counters.sectorsRead);
      EXPECT_EQ(after->counters.sectorsRead - before->counters.sectorsRead, disk.delta.sectorsRead);
      EXPECT_EQ(static_cast<int64_t>(disk.delta.sectorsRead * 512), disk.rates.readBytes);
      sectors += disk.delta.sectorsRead;
    }
    EXPECT_EQ(sectors, sample.delta.sectorsRead);
    EXPECT_EQ(static_cast<int64_t>(sectors * 512), rates.readBytes);
  }
}

DiskStatsLine Disk(uint64_t sectorsRead, uint64_t sectorsWritten) {
  return {"sda", {sectorsRead / 8, sectorsRead, sectorsWritten / 8, sectorsWritten}};
}

TEST(SampleBetween, RatesOverTheRealTimeAndBeyond32Bits) {
  Sampler sampler;
  IoRates rates;
  // Counters from boot: the first reading only sets the baseline.
  ASSERT_EQ(SampleResult::kBaseline, sampler.Take({Disk(1 << 30, 1 << 30)}, {"sda"}, 0, rates));
  // 1,000 MiB written in 0.5 s: 2,000 MiB/s, beyond a 32-bit byte rate.
  ASSERT_EQ(SampleResult::kSample,
            sampler.Take({Disk(1 << 30, (1 << 30) + 2048000)}, {"sda"}, kSecond / 2, rates));
  EXPECT_EQ(2048000LL * 512 * 2, rates.writeBytes);
  EXPECT_EQ(0, rates.readBytes);
  // 8 GB in one second.
  const uint64_t sectors = 8000000000ULL / 512;
  ASSERT_EQ(SampleResult::kSample,
            sampler.Take({Disk((1 << 30) + sectors, (1 << 30) + 2048000)}, {"sda"},
                         kSecond * 3 / 2, rates));
  EXPECT_EQ(8000000000LL, rates.readBytes);
  // A delta no 64-bit rate holds is clamped, never wrapped negative.
  ASSERT_EQ(SampleResult::kSample,
            sampler.Take({Disk(UINT64_MAX, (1 << 30) + 2048000)}, {"sda"}, kSecond * 3 / 2 + 1,
                         rates));
  EXPECT_EQ(INT64_MAX, rates.readBytes);
  // No time between two readings gives no rate, whatever the disks.
  EXPECT_EQ(SampleResult::kSkipped,
            sampler.Take({Disk(UINT64_MAX, UINT64_MAX)}, {"sda"}, kSecond * 3 / 2 + 1, rates));
  EXPECT_EQ(SampleResult::kSkipped,
            SampleBetween({5, {Disk(1, 1)}}, {5, {{"sdb", {}}}}, sampler.sample));
}

TEST(SampleBetween, CountersGoingBackwardsAndDisksComingAndGoing) {
  Sampler sampler;
  IoRates rates;
  const std::vector<std::string> sda{"sda"};
  ASSERT_EQ(SampleResult::kBaseline, sampler.Take(Lines("kernel4/proc_b"), sda, 0, rates));
  // The disk was replaced: its counters start again lower.
  EXPECT_EQ(SampleResult::kSkipped, sampler.Take(Lines("kernel4/proc_replaced"), sda, kSecond, rates));
  // The replacement's counters are the new baseline.
  ASSERT_EQ(SampleResult::kSample, sampler.Take(Lines("kernel4/proc_replaced"), sda, 2 * kSecond, rates));
  EXPECT_EQ(0, rates.readBytes);
  EXPECT_EQ(SampleResult::kGone, sampler.Take(Lines("kernel4/proc_a"), {"sdb"}, 3 * kSecond, rates));
  EXPECT_EQ(SampleResult::kBaseline, sampler.Take(Lines("kernel4/proc_a"), sda, 4 * kSecond, rates));
  // All disks: a disk that appears counts from its second reading on; dm-0
  // missing in the later reading removes nothing from the sum.
  Sampler all;
  ASSERT_EQ(SampleResult::kBaseline, all.Take(Lines("kernel4/proc_a"), {"sr0"}, 0, rates));
  ASSERT_EQ(SampleResult::kSample, all.Take(Lines("kernel4/proc_b"), {"sr0", "sda"}, kSecond, rates));
  EXPECT_EQ(8 * 512, rates.readBytes);
  EXPECT_EQ(2, rates.reads);
  ASSERT_EQ(1u, all.sample.disks.size());
  EXPECT_EQ("sr0", all.sample.disks[0].name);
}

TEST(ApplySample, PeaksTextsRingAndAGoneDisk) {
  IoHistory history;
  MonitorTexts texts;
  EXPECT_FALSE(ApplySample(SampleResult::kBaseline, {}, history, texts));
  EXPECT_FALSE(ApplySample(SampleResult::kSkipped, {9, 9, 9, 9}, history, texts));
  EXPECT_EQ(0, history.ringIndex);
  EXPECT_EQ("", texts.readSpeed);

  ASSERT_TRUE(ApplySample(SampleResult::kSample, {150000000, 3000000000, 12, 34}, history, texts));
  ASSERT_TRUE(ApplySample(SampleResult::kSample, {50000000, 500, 5, 6}, history, texts));
  EXPECT_EQ(2, history.ringIndex);
  EXPECT_EQ(3000000000, history.writeRate[0]);
  EXPECT_EQ(150000000, history.readPeak);
  EXPECT_EQ(3000000000, history.writePeak);
  EXPECT_EQ("47.7 MB/秒", texts.readSpeed);
  EXPECT_EQ("143 MB/秒", texts.readPeak);
  EXPECT_EQ("1 KB/秒", texts.writeSpeed);
  EXPECT_EQ("2861 MB/秒", texts.writePeak);
  EXPECT_EQ("5/秒", texts.readIo);
  EXPECT_EQ("6/秒", texts.writeIo);

  ASSERT_TRUE(ApplySample(SampleResult::kGone, {1, 1, 1, 1}, history, texts));
  EXPECT_EQ("-", texts.readSpeed);
  EXPECT_EQ("-", texts.writeSpeed);
  EXPECT_EQ("-", texts.readIo);
  EXPECT_EQ("-", texts.writeIo);
  EXPECT_EQ("143 MB/秒", texts.readPeak);
  EXPECT_EQ(0, history.readRate[2]);

  history.ringIndex = kRingSize - 1;
  ASSERT_TRUE(ApplySample(SampleResult::kSample, {7, 8, 0, 0}, history, texts));
  EXPECT_EQ(0, history.ringIndex);
  EXPECT_EQ(7, history.readRate[kRingSize - 1]);
  EXPECT_EQ(kRingSize - 1, RingSlotBack(history.ringIndex, 1));
  EXPECT_EQ(5, RingSlotBack(7, 2));
}

TEST(LogScaleRow, DecadesOverTheHeight) {
  EXPECT_EQ(0, LogScaleRow(300, 0));
  EXPECT_EQ(0, LogScaleRow(300, 1));  // 1 KB/s draws nothing
  EXPECT_EQ(50, LogScaleRow(300, 10));
  EXPECT_EQ(150, LogScaleRow(300, 1000));
  EXPECT_EQ(300, LogScaleRow(300, 1000000));
  EXPECT_GT(LogScaleRow(300, 8000000), 300);  // beyond the top, clipped by the chart
}

// A fake proc root whose disk disappears and comes back: "-" while it is
// gone, a fresh baseline when it is back, the monitor running throughout.
TEST(DiskMonitor, FollowsADiskThatDisappears) {
  test::TempTree tree;
  const auto write = [&](const char* text) { tree.Write("proc/diskstats", text); };
  write("   8       0 sdb 10 0 100 0 20 0 200 0 0 0 0\n");
  tree.Write("sys/block/sdb/dev", "8:16\n");
  tree.Write("sys/block/loop3/dev", "7:3\n");
  DiskMonitor monitor(tree.Path("proc"), tree.Path("sys"));
  ASSERT_TRUE(monitor.Reset("sdb", false, 0));
  write("   8       0 sdb 12 0 2148 0 20 0 200 0 0 0 0\n");
  ASSERT_EQ(SampleResult::kSample, monitor.Tick(kSecond));
  EXPECT_EQ("1.0 MB/秒", monitor.texts().readSpeed);
  EXPECT_EQ("2/秒", monitor.texts().readIo);
  write("   8       0 sda 1 0 8 0 0 0 0 0 0 0 0\n");
  ASSERT_EQ(SampleResult::kGone, monitor.Tick(2 * kSecond));
  EXPECT_EQ("-", monitor.texts().readSpeed);
  EXPECT_EQ("1.0 MB/秒", monitor.texts().readPeak);
  write("   8       0 sdb 1 0 8 0 0 0 0 0 0 0 0\n");
  EXPECT_EQ(SampleResult::kBaseline, monitor.Tick(3 * kSecond));
  write("   8       0 sdb 1 0 10 0 0 0 0 0 0 0 0\n");
  ASSERT_EQ(SampleResult::kSample, monitor.Tick(4 * kSecond));
  EXPECT_EQ("1 KB/秒", monitor.texts().readSpeed);
  EXPECT_EQ(3, monitor.history().ringIndex);

  // A detached loop device keeps its line: it is gone all the same.
  write("   7       3 loop3 5 0 40 0 0 0 0 0 0 0 0\n");
  ASSERT_TRUE(monitor.Reset("loop3", false, 5 * kSecond));
  EXPECT_EQ(SampleResult::kGone, monitor.Tick(6 * kSecond));
  EXPECT_EQ("-", monitor.texts().readSpeed);
  tree.Write("sys/block/loop3/loop/backing_file", "/images/a.img\n");
  EXPECT_EQ(SampleResult::kBaseline, monitor.Tick(7 * kSecond));

  // Counters that cannot be read: no reading at all, the second is skipped.
  write("garbage\n");
  EXPECT_EQ(SampleResult::kSkipped, monitor.Tick(8 * kSecond));
  EXPECT_EQ(1, monitor.history().ringIndex);
  EXPECT_FALSE(monitor.Reset("sdb", false, 9 * kSecond));
}

}  // namespace
}  // namespace kvx
