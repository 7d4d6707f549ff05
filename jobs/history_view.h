// What the History tab shows of a drive's history: the lines its charts
// draw and their axes, the run list's rows, the attribute choices, the
// regressions as sentences and where each part of the page goes. Pure
// functions over the DriveHistory the page is handed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jobs/chart_scale.h"
#include "jobs/health_result.h"
#include "jobs/history_record.h"
#include "platform/wording.h"

namespace kvx {

// The summary figures the view reads from a stored run (its JSON fields);
// a health run's verdict is ok 0, warning 1, failing 2, absent when unknown.
inline constexpr const char* kSummaryAverageRate = "average_bytes_per_s";
inline constexpr const char* kSummaryDamagedBlocks = "blocks_damaged";
inline constexpr const char* kSummaryTemperature = "temperature_celsius";
inline constexpr const char* kSummaryVerdict = "verdict";

// What a chart's x axis measures: seconds since the epoch, or percent of the disk.
enum class HistoryAxis { kTime, kPosition };

// One line of a chart in the axes' units, drawn in the chart's colour at
// this opacity (0 to 255).
struct HistoryLine {
  std::vector<std::pair<double, double>> points;
  int alpha = 255;
};

struct HistoryChart {
  HistoryAxis axis = HistoryAxis::kTime;
  // y in KB/s on the benchmark chart's rate scale, else a plain number.
  bool rates = false;
  std::vector<HistoryLine> lines;  // in drawing order: the newest last, on top
};

// The readings' temperatures over time, in Fahrenheit when asked.
HistoryChart TemperatureChart(const DriveHistory& history, bool fahrenheit);
// The raw value of one reading key over time.
HistoryChart AttributeChart(const DriveHistory& history, int key);
// The read benchmark curves, oldest first, the newest opaque and the others faint.
HistoryChart BenchCurveChart(const DriveHistory& history);

// The opacity of curve index of count: the newest (the last) opaque, the
// earlier ones faint, the oldest faintest.
int CurveAlpha(size_t index, size_t count);

struct AxisTick {
  double at = 0;
  std::string label;
};

struct ChartAxes {
  double xLow = 0;
  double xHigh = 1;
  double yLow = 0;
  double yHigh = 1;
  std::vector<AxisTick> xTicks;  // left to right
  std::vector<AxisTick> yTicks;  // bottom up
};

// The axes of a chart with room for at most maxXTicks labels across and
// maxYTicks up (each at least 2): whole steps of 1, 2 or 5 times a power of
// ten that hold every point, local dates or times, percent of the disk, or
// the benchmark chart's MB/s labels; a chart without points has no ticks.
ChartAxes AxesOf(const HistoryChart& chart, int maxXTicks, int maxYTicks);

// Where (x, y) in the axes' units lands in plot.
ChartPoint HistoryPoint(const PlotArea& plot, const ChartAxes& axes, double x, double y);

// A stored run as the list shows it, newest first.
enum class RunFigure { kNone, kAverageRate, kDamagedBlocks, kHealth };
struct RunRow {
  HistoryClock::time_point ended;
  std::string test;
  RunFigure figure = RunFigure::kNone;
  double value = 0;  // bytes/s or damaged blocks
  HealthVerdict verdict = HealthVerdict::kUnknown;
  std::optional<int> temperatureCelsius;
};
std::vector<RunRow> RunRows(const DriveHistory& history);

// A row's cells: its end in local time, the test's name, its key figures.
struct RunRowTexts {
  std::string time;
  std::string test;
  std::string figures;
};
RunRowTexts RunRowTextsOf(const RunRow& row, bool fahrenheit, Wording wording = SourceWording);

// A reading key the attribute box offers: "(05) 重映射扇区计数", or an NVMe
// field by its name.
struct AttributeChoice {
  int key = 0;
  std::string label;
};
// Every key any reading holds, in key order.
std::vector<AttributeChoice> AttributeChoices(const DriveHistory& history, Wording wording = SourceWording);
// The key shown first: the reallocated sectors, else the NVMe percentage
// used, else the first; 0 without choices.
int PreferredAttribute(const std::vector<AttributeChoice>& choices);

// A regression as one sentence with its figures.
std::string RegressionText(const Regression& regression, Wording wording = SourceWording);
// The line above the charts when no regression is shown: no history kept
// (history null), none of this drive yet, or nothing worse than before.
std::string HistoryStatusText(const DriveHistory* history, Wording wording = SourceWording);
// The lines above the charts: the newest regressions first, each after its
// date, at most `most` of them and then how many more there are; without
// regressions the status line.
std::vector<std::string> NoticeLines(const DriveHistory* history, size_t most, Wording wording = SourceWording);

// A part of the page in pixels.
struct PageBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PageBox&) const = default;
};
struct HistoryLayout {
  PageBox notices, temperature, choice, attribute, curves, runs;
};
// The page of width × height: the notices across the top (noticeHeight),
// under them two columns of two rows: temperature over the benchmark curves
// on the left, the attribute box and chart over the run list on the right.
HistoryLayout LayoutHistoryPage(int width, int height, int noticeHeight, int choiceHeight);

}  // namespace kvx
