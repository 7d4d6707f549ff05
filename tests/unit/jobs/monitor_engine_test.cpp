// The monitor's own run over a fake proc and sys tree: its intervals, and
// how it ends on counters it cannot read, a disk that is not there and a stop.
#include "jobs/monitor_engine.h"

#include <gtest/gtest.h>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

struct MonitorTree {
  MonitorTree() {
    tree.Write("proc/diskstats", "   8       0 sdb 10 0 100 0 20 0 200 0 0 0 0\n");
    tree.Write("sys/block/sdb/dev", "8:16\n");
  }
  MonitorRequest Request(std::string disk, int intervals) {
    MonitorRequest request;
    request.source = {tree.Path("proc"), tree.Path("sys"), std::move(disk), false};
    request.interval = std::chrono::milliseconds(5);
    request.intervals = intervals;
    return request;
  }
  test::TempTree tree;
};

TEST(RunMonitor, EndsAfterItsIntervalsOrAtWhatStopsIt) {
  struct Case {
    const char* name;
    std::string disk;
    bool readable;
    bool stopped;
    RunEnd end;
    size_t samples;
  };
  const Case cases[] = {
      {"three intervals", "sdb", true, false, RunEnd::kCompleted, 3},
      {"no such disk", "sdc", true, false, RunEnd::kDiskGone, 0},
      {"unreadable counters", "sdb", false, false, RunEnd::kFailed, 0},
      {"stopped", "sdb", true, true, RunEnd::kStopped, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorTree fixture;
    if (!c.readable) fixture.tree.Write("proc/diskstats", "garbage\n");
    std::stop_source stop;
    if (c.stopped) stop.request_stop();
    std::vector<MonitorSample> published;
    RunFeed<MonitorSample> feed(stop.get_token(), [&](MonitorSample s) { published.push_back(s); });
    const RunOutcome<MonitorResult> outcome = RunMonitor(fixture.Request(c.disk, 3), feed);
    EXPECT_EQ(c.end, outcome.end);
    ASSERT_EQ(c.samples, outcome.result.samples.size());
    EXPECT_EQ(c.samples, published.size());
    EXPECT_EQ(c.end == RunEnd::kCompleted || c.end == RunEnd::kStopped, outcome.error.context.empty())
        << outcome.error.context;
    int64_t k = 0;
    for (const MonitorSample& sample : outcome.result.samples) {
      // On the steady grid: the kth reading never before the kth interval's
      // end (a late wake-up shortens the next interval, not the grid).
      EXPECT_GE(sample.timeNs - outcome.result.baselineNs, ++k * 5000000);
      EXPECT_GT(sample.intervalNs, 0);
      ASSERT_EQ(1u, sample.disks.size());
      EXPECT_EQ(100u, sample.disks[0].counters.sectorsRead);
      EXPECT_EQ(0, sample.total.readBytes);
    }
    if (c.end == RunEnd::kCompleted) {
      EXPECT_EQ(std::vector<std::string>{"sdb"}, outcome.result.names);
      EXPECT_GE(outcome.result.samples.back().timeNs - outcome.result.baselineNs, 15000000);
    }
  }
}

}  // namespace
}  // namespace kvx
