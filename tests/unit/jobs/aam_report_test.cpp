// The AAM tab's texts from hand-made results: the report byte for byte as
// the sweep's text gives it, the page's view and the command line's lines;
// and the Disk Monitor's command-line table.
#include "jobs/aam_report.h"

#include <gtest/gtest.h>

#include "jobs/monitor_report.h"

namespace kvx {
namespace {

AamResult Drive(bool supported, bool enabled, bool levelsRead) {
  AamResult result;
  result.model = "QEMU HARDDISK";
  result.supported = supported;
  result.enabled = enabled;
  result.levelsRead = levelsRead;
  if (levelsRead) {
    result.currentLevel = 200;
    result.recommendedLevel = 128;
  }
  return result;
}

TEST(AamReport, TheSweepsReportInMilliseconds) {
  AamResult result = Drive(true, true, true);
  EXPECT_EQ("", TextReport(result));  // nothing before a sweep
  result.sweep = {{128, 17250.0}, {136, 12000.0}, {254, 8040.0}};
  result.originalLevel = 200;
  EXPECT_EQ(AamSweepReport("QEMU HARDDISK", {{128, 17.25}, {136, 12.0}, {254, 8.04}}, 200),
            TextReport(result));
  const std::vector<AamSweepPoint> points = SweepPointsOf(result);
  ASSERT_EQ(3u, points.size());
  EXPECT_EQ(136, points[1].level);
  EXPECT_DOUBLE_EQ(8.04, points[2].averageMs);
}

TEST(AamReport, ViewAndStateLinesOfEachState) {
  struct Case {
    const char* name;
    AamResult result;
    const char* current;
    const char* recommended;
    bool usable;
    const char* lines;
  };
  AamResult set = Drive(true, true, true);
  set.levelSet = 200;
  set.levelTaken = true;
  AamResult refused = Drive(true, false, true);
  refused.levelSet = 144;
  refused.test = {{10, 10, 12000.0}, {20, 10, 14000.0}};
  const Case cases[] = {
      {"not supported", Drive(false, false, false), "n/a", "n/a", false,
       "AAM: not supported\r\nCurrent level: n/a\r\nRecommended level: n/a\r\n"},
      {"identify failed", Drive(true, false, false), "255", "-1", true,
       "AAM: supported, off\r\nCurrent level: 255\r\nRecommended level: -1\r\n"},
      {"set", set, "200", "128", true,
       "AAM: supported, on\r\nCurrent level: 200\r\nRecommended level: 128\r\n"
       "Level set: 200\r\n"},
      {"refused, then a test", refused, "200", "128", true,
       "AAM: supported, off\r\nCurrent level: 200\r\nRecommended level: 128\r\n"
       "Level set: 144 (refused)\r\nAverage access time: 13.0 ms\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AamView view = AamViewFor(c.result);
    EXPECT_EQ(c.current, view.current);
    EXPECT_EQ(c.recommended, view.recommended);
    EXPECT_EQ(c.usable, view.usable);
    EXPECT_EQ(c.result.enabled, view.enabled);
    EXPECT_EQ(c.lines, AamStateText(c.result));
  }
}

TEST(MonitorText, OneLineASampleAndThePeaks) {
  MonitorResult result;
  result.baselineNs = 5000000000;
  MonitorSample first;
  first.timeNs = 5500000000;
  first.total = {1048576, 0, 12, 0};
  MonitorSample second;
  second.timeNs = 6000000000;
  second.total = {0, 4096, 0, 1};
  AddSample(result, first);
  AddSample(result, second);
  EXPECT_EQ(1048576, result.readPeak);
  EXPECT_EQ(4096, result.writePeak);
  EXPECT_EQ(
      "   seconds   read bytes/s  write bytes/s   reads/s  writes/s\r\n"
      "     0.500        1048576              0        12         0\r\n"
      "     1.000              0           4096         0         1\r\n"
      "      peak        1048576           4096                    \r\n",
      MonitorText(result));
}

}  // namespace
}  // namespace kvx
