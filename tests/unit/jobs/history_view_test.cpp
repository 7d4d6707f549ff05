#include "jobs/history_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/drive_history_fixture.h"

namespace kvx {
namespace {

using test::FixtureTime;
using Labels = std::vector<std::string>;

// Local times are read in UTC, so the dates and hours below are exact.
class HistoryViewTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_.empty()) unsetenv("TZ");
    else setenv("TZ", saved_.c_str(), 1);
    tzset();
  }

  static Labels LabelsOf(const std::vector<AxisTick>& ticks) {
    Labels labels;
    for (const AxisTick& t : ticks) labels.push_back(t.label);
    return labels;
  }
  // A chart of one line over the times given in days from the fixture's start.
  static HistoryChart Line(std::vector<std::pair<double, double>> dayValues) {
    HistoryChart chart;
    chart.lines.emplace_back();
    for (const auto& [day, value] : dayValues)
      chart.lines[0].points.emplace_back(std::chrono::duration_cast<std::chrono::seconds>(
                                             FixtureTime(day).time_since_epoch()).count(), value);
    return chart;
  }

 private:
  std::string saved_;
};

TEST_F(HistoryViewTest, ValueAxesTakeWholeStepsThatHoldEveryPoint) {
  struct Case {
    std::vector<double> values;
    int maxTicks;
    double low, high;
    Labels labels;
  };
  const Case cases[] = {
      {{30, 37, 44}, 6, 30, 45, {"30", "35", "40", "45"}},
      {{0, 3, 5}, 6, 0, 5, {"0", "1", "2", "3", "4", "5"}},
      {{0, 3, 5}, 3, 0, 5, {"0", "5"}},
      {{0, 0}, 5, 0, 1, {"0", "1"}},  // a flat zero still has an axis
      {{7}, 5, 7, 8, {"7", "8"}},
      {{12345, 12400}, 5, 12340, 12400, {"12340", "12360", "12380", "12400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.front() + ".." + c.labels.back());
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < c.values.size(); ++i) points.emplace_back(i, c.values[i]);
    const ChartAxes axes = AxesOf(Line(points), 6, c.maxTicks);
    EXPECT_EQ(c.low, axes.yLow);
    EXPECT_EQ(c.high, axes.yHigh);
    EXPECT_EQ(c.labels, LabelsOf(axes.yTicks));
    EXPECT_LE(static_cast<int>(axes.yTicks.size()), c.maxTicks);
  }
}

TEST_F(HistoryViewTest, TimeAxesNameLocalDatesOrHours) {
  struct Case {
    const char* name;
    double fromDay, toDay;
    int maxTicks;
    Labels labels;
  };
  const Case cases[] = {
      {"a month in weeks", 0, 29.5, 6, {"12-03", "12-10", "12-17", "12-24"}},
      {"a month in more room", 0, 29.5, 40,
       {"12-01", "12-02", "12-03", "12-04", "12-05", "12-06", "12-07", "12-08", "12-09", "12-10",
        "12-11", "12-12", "12-13", "12-14", "12-15", "12-16", "12-17", "12-18", "12-19", "12-20",
        "12-21", "12-22", "12-23", "12-24", "12-25", "12-26", "12-27", "12-28", "12-29", "12-30"}},
      {"an afternoon in hours", 9.5 / 24, 15.5 / 24, 8, {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}},
      {"a night: midnight by its date", 20.0 / 24, 28.0 / 24, 5, {"20:00", "22:00", "12-02", "02:00", "04:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChartAxes axes = AxesOf(Line({{c.fromDay, 1}, {c.toDay, 2}}), c.maxTicks, 5);
    EXPECT_EQ(c.labels, LabelsOf(axes.xTicks));
    for (const AxisTick& t : axes.xTicks) {
      EXPECT_GE(t.at, axes.xLow);
      EXPECT_LE(t.at, axes.xHigh);
    }
  }
  // A single reading sits in the middle of a day.
  const ChartAxes one = AxesOf(Line({{3, 1}}), 5, 5);
  EXPECT_EQ(86400, one.xHigh - one.xLow);
  EXPECT_EQ((Labels{"12:00", "18:00", "12-04", "06:00", "12:00"}), LabelsOf(one.xTicks));
}

TEST_F(HistoryViewTest, CurvesUseTheBenchmarkChartsRateScaleOverTheDisk) {
  DriveHistory history;
  history.benchCurves = {{1, FixtureTime(0), {{0, 80e6}, {100, 40e6}}},
                         {2, FixtureTime(1), {{0, 100 * 1048576.0}, {50, 90e6}, {100, 50e6}}}};
  const HistoryChart chart = BenchCurveChart(history);
  ASSERT_EQ(2u, chart.lines.size());
  EXPECT_EQ(HistoryAxis::kPosition, chart.axis);
  EXPECT_LT(chart.lines[0].alpha, 255);
  EXPECT_EQ(255, chart.lines[1].alpha);
  EXPECT_DOUBLE_EQ(102400, chart.lines[1].points[0].second);  // KB/s

  // 102400 KB/s at most: the benchmark chart's scale tops at 150 MB/s.
  const ChartAxes axes = AxesOf(chart, 11, 5);
  EXPECT_EQ(0, axes.yLow);
  EXPECT_EQ(153600, axes.yHigh);
  EXPECT_EQ((Labels{"50", "100", "150"}), LabelsOf(axes.yTicks));
  EXPECT_EQ(102400, axes.yTicks[1].at);
  EXPECT_EQ(0, axes.xLow);
  EXPECT_EQ(100, axes.xHigh);
  const struct {
    int maxTicks;
    Labels labels;
  } widths[] = {
      {11, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100%"}},
      {6, {"0", "20", "40", "60", "80", "100%"}},
      {3, {"0", "50", "100%"}},
      {2, {"0", "100%"}},
  };
  for (const auto& w : widths) EXPECT_EQ(w.labels, LabelsOf(AxesOf(chart, w.maxTicks, 5).xTicks)) << w.maxTicks;
  // Without curves there is nothing to label.
  const ChartAxes none = AxesOf(BenchCurveChart({}), 11, 5);
  EXPECT_GT(none.yHigh, none.yLow);
  EXPECT_TRUE(none.xTicks.empty());
  EXPECT_TRUE(none.yTicks.empty());
  EXPECT_TRUE(AxesOf(TemperatureChart({}, false), 5, 5).xTicks.empty());
}

TEST_F(HistoryViewTest, EarlierCurvesAreFainterTheOlderTheyAre) {
  const struct {
    size_t index, count;
    int alpha;
  } cases[] = {{0, 1, 255}, {0, 2, 40}, {1, 2, 255}, {0, 5, 40}, {1, 5, 66}, {3, 5, 120}, {4, 5, 255}};
  for (const auto& c : cases) EXPECT_EQ(c.alpha, CurveAlpha(c.index, c.count)) << c.index << " of " << c.count;
}

TEST_F(HistoryViewTest, PointsLandInsideThePlotAtTheirShare) {
  const PlotArea plot{10, 20, 101, 51};
  ChartAxes axes;
  axes.xLow = 0;
  axes.xHigh = 100;
  axes.yLow = 10;
  axes.yHigh = 60;
  const struct {
    double x, y;
    int px, py;
  } cases[] = {{0, 10, 10, 70}, {100, 60, 110, 20}, {50, 35, 60, 45}, {25, 20, 35, 60}};
  for (const auto& c : cases) {
    const ChartPoint p = HistoryPoint(plot, axes, c.x, c.y);
    EXPECT_EQ(c.px, p.x) << c.x;
    EXPECT_EQ(c.py, p.y) << c.y;
  }
}

TEST_F(HistoryViewTest, ReadingSeriesTakeTheReadingsThatHoldTheValue) {
  DriveHistory history = test::MonthOfHistory();
  history.readings[1].temperatureCelsius.reset();
  history.readings[2].values.erase(kAttrReallocated);
  const HistoryChart celsius = TemperatureChart(history, false);
  ASSERT_EQ(1u, celsius.lines.size());
  EXPECT_EQ(test::kFixtureReadings - 1u, celsius.lines[0].points.size());
  EXPECT_EQ(30, celsius.lines[0].points.front().second);
  EXPECT_EQ(44, celsius.lines[0].points.back().second);
  EXPECT_EQ(86, TemperatureChart(history, true).lines[0].points.front().second);

  const HistoryChart reallocated = AttributeChart(history, kAttrReallocated);
  ASSERT_EQ(1u, reallocated.lines.size());
  std::set<double> steps;
  for (const auto& point : reallocated.lines[0].points) steps.insert(point.second);
  EXPECT_EQ((std::set<double>{0, 3, 5}), steps);
  EXPECT_EQ(test::kFixtureReadings - 1u, reallocated.lines[0].points.size());
  EXPECT_TRUE(AttributeChart(history, kNvmeMediaErrors).lines.empty());
  EXPECT_TRUE(TemperatureChart(DriveHistory{}, false).lines.empty());
}

TEST_F(HistoryViewTest, TheRunListShowsEachRunsKeyFigureNewestFirst) {
  DriveHistory history;
  const auto add = [&](const char* test, double day, std::map<std::string, double> summary) {
    history.runs.push_back({0, test, FixtureTime(day), FixtureTime(day), "korvexpro", "0.1", "", summary});
  };
  add("bench", 0, {{kSummaryAverageRate, 100e6}});
  add("scan", 1, {{kSummaryDamagedBlocks, 2}});
  add("health", 2.5, {{kSummaryVerdict, 1}, {kSummaryTemperature, 41}});
  add("health", 3, {{kSummaryTemperature, 35}});
  add("health", 4, {{kSummaryVerdict, 2}});
  add("bench", 5, {});  // a queue-depth run: no average
  add("foo", 6, {});
  const std::vector<RunRow> rows = RunRows(history);
  ASSERT_EQ(history.runs.size(), rows.size());
  const struct {
    const char* time;
    const char* test;
    const char* figures;
    const char* fahrenheit;
  } expected[] = {
      {"2026-12-07 00:00", "foo", "", ""},
      {"2026-12-06 00:00", "基准", "", ""},
      {"2026-12-05 00:00", "健康", "失败", "失败"},
      {"2026-12-04 00:00", "健康", "未知，35℃", "未知，95℉"},
      {"2026-12-03 12:00", "健康", "警告，41℃", "警告，105℉"},
      {"2026-12-02 00:00", "错误扫描", "损坏块：2", "损坏块：2"},
      {"2026-12-01 00:00", "基准", "平均 95.4 MB/秒", "平均 95.4 MB/秒"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const RunRowTexts texts = RunRowTextsOf(rows[i], false);
    EXPECT_EQ(expected[i].time, texts.time);
    EXPECT_EQ(expected[i].test, texts.test);
    EXPECT_EQ(expected[i].figures, texts.figures);
    EXPECT_EQ(expected[i].fahrenheit, RunRowTextsOf(rows[i], true).figures);
  }
  EXPECT_EQ(RunFigure::kDamagedBlocks, rows[5].figure);
  EXPECT_EQ(2, rows[5].value);
  EXPECT_EQ(HealthVerdict::kWarning, rows[4].verdict);

  // Earlier scans keep their own counts.
  Labels damaged;
  for (const RunRow& row : RunRows(test::MonthOfHistory()))
    if (row.figure == RunFigure::kDamagedBlocks) damaged.push_back(RunRowTextsOf(row, false).figures);
  EXPECT_EQ((Labels{"损坏块：2", "损坏块：0", "损坏块：0"}), damaged);
}

TEST_F(HistoryViewTest, AttributesAreOfferedByTheirHealthPageNames) {
  DriveHistory history;
  history.readings.resize(2);
  history.readings[0].values = {{kAttrPending, 0}, {kAttrReallocated, 1}};
  history.readings[1].values = {{300, 1}, {kNvmePercentageUsed, 3}, {kNvmeMediaErrors, 0}};
  const std::vector<AttributeChoice> choices = AttributeChoices(history);
  const struct {
    int key;
    const char* label;
  } expected[] = {{kAttrReallocated, "(05) 重映射扇区计数"},
                  {kAttrPending, "(C5) 当前待映射的扇区数"},
                  {300, "(未知的属性)"},
                  {kNvmePercentageUsed, "已用寿命百分比"},
                  {kNvmeMediaErrors, "介质与数据完整性错误"}};
  ASSERT_EQ(std::size(expected), choices.size());
  for (size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(expected[i].key, choices[i].key);
    EXPECT_EQ(expected[i].label, choices[i].label);
  }
  const struct {
    std::vector<int> keys;
    int preferred;
  } preferences[] = {{{kAttrPending, kAttrReallocated}, kAttrReallocated},
                     {{kNvmeMediaErrors, kNvmePercentageUsed}, kNvmePercentageUsed},
                     {{kAttrPending, 9}, kAttrPending},
                     {{}, 0}};
  for (const auto& p : preferences) {
    std::vector<AttributeChoice> offered;
    for (const int key : p.keys) offered.push_back({key, ""});
    EXPECT_EQ(p.preferred, PreferredAttribute(offered));
  }
}

TEST_F(HistoryViewTest, RegressionsReadAsSentencesWithTheirFigures) {
  const struct {
    RegressionKind kind;
    double previous, current;
    const char* text;
  } cases[] = {
      {RegressionKind::kReallocatedGrew, 3, 5, "重映射扇区数自上次运行以来由 3 增至 5"},
      {RegressionKind::kPendingGrew, 0, 8, "待映射扇区数自上次运行以来由 0 增至 8"},
      {RegressionKind::kUncorrectableGrew, 1, 2, "无法校正的错误数自上次运行以来由 1 增至 2"},
      {RegressionKind::kPercentageUsedJump, 4, 9, "已用寿命自上次运行以来由 4% 跳至 9%"},
      {RegressionKind::kSlowerBenchmark, 100e6, 70e6, "平均读取速度 66.8 MB/秒 低于以往运行中位数 95.4 MB/秒 的 80%"},
      {RegressionKind::kMoreDamagedBlocks, 0, 2, "损坏块数自上次扫描以来由 0 增至 2"},
  };
  for (const auto& c : cases) {
    Regression regression;
    regression.kind = c.kind;
    regression.previous = c.previous;
    regression.current = c.current;
    EXPECT_EQ(c.text, RegressionText(regression));
  }

  DriveHistory history;
  EXPECT_EQ("不保存历史记录", HistoryStatusText(nullptr));
  EXPECT_EQ("尚无此磁盘的历史记录", HistoryStatusText(&history));
  history.readings.emplace_back();
  EXPECT_EQ("与以往相比没有变差", HistoryStatusText(&history));
  EXPECT_EQ(Labels{"与以往相比没有变差"}, NoticeLines(&history, 3));
  EXPECT_EQ(Labels{"不保存历史记录"}, NoticeLines(nullptr, 3));

  // The newest first, each after its date; beyond the room, how many more.
  for (int day = 1; day <= 5; ++day) {
    Regression r;
    r.kind = RegressionKind::kPendingGrew;
    r.previous = day - 1;
    r.current = day;
    r.at = FixtureTime(day);
    history.regressions.push_back(r);
  }
  EXPECT_EQ((Labels{"2026-12-06：待映射扇区数自上次运行以来由 4 增至 5",
                    "2026-12-05：待映射扇区数自上次运行以来由 3 增至 4", "另有 3 处更早的变差"}),
            NoticeLines(&history, 2));
  EXPECT_EQ(5u, NoticeLines(&history, 5).size());
}

TEST_F(HistoryViewTest, ThePageIsTwoColumnsOfTwoUnderTheNotices) {
  const struct {
    int width, height, notices;
  } sizes[] = {{536, 341, 34}, {536, 341, 0}, {900, 700, 17}, {537, 342, 51}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + std::to_string(s.notices));
    const HistoryLayout l = LayoutHistoryPage(s.width, s.height, s.notices, 22);
    EXPECT_EQ((PageBox{0, 0, s.width, s.notices}), l.notices);
    const int top = s.notices ? s.notices + 4 : 0;
    // Left: temperature over the curves; right: the box and its chart over the runs.
    EXPECT_EQ(top, l.temperature.top);
    EXPECT_EQ(top, l.choice.top);
    EXPECT_EQ(22, l.choice.height);
    EXPECT_GT(l.attribute.top, l.choice.top + l.choice.height - 1);
    EXPECT_EQ(l.temperature.top + l.temperature.height, l.attribute.top + l.attribute.height);
    EXPECT_GT(l.curves.top, l.temperature.top + l.temperature.height);
    EXPECT_EQ(l.curves.top, l.runs.top);
    EXPECT_EQ(s.height, l.curves.top + l.curves.height);
    EXPECT_EQ(s.height, l.runs.top + l.runs.height);
    EXPECT_EQ(0, l.temperature.left);
    EXPECT_EQ(l.temperature.width, l.curves.width);
    EXPECT_GT(l.choice.left, l.temperature.width);
    EXPECT_EQ(s.width, l.runs.left + l.runs.width);
    EXPECT_EQ(s.width, l.attribute.left + l.attribute.width);
    EXPECT_LE(std::abs(l.temperature.width - l.runs.width), 1);
    EXPECT_LE(std::abs(l.temperature.height - l.curves.height), 1);
  }
  // Growth goes half to each column and row.
  const HistoryLayout small = LayoutHistoryPage(536, 341, 34, 22);
  const HistoryLayout large = LayoutHistoryPage(736, 541, 34, 22);
  EXPECT_EQ(small.temperature.width + 100, large.temperature.width);
  EXPECT_EQ(small.runs.height + 100, large.runs.height);
  EXPECT_EQ(small.attribute.height + 100, large.attribute.height);
}

}  // namespace
}  // namespace kvx
