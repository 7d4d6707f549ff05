// The arithmetic of the rate charts: scales, grid labels and where a
// sample lands. Pure functions shared by the benchmark and file charts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// 5 or 10: the label step that keeps a scale for u units readable.
int ChooseGridStep(int u);

// A rate scale: gridLines intervals from the top down, every second one
// labelled; label j (even) reads (gridLines - j) × labelStep × 0.5 ÷ ratio MB/s.
struct RateScale {
  int step = 0;       // ChooseGridStep of the units
  int q = 0;          // labelled intervals
  int gridLines = 0;  // 2q
  int labelStep = 0;
  int ratio = 1;             // 1, 10, 100 or 1000; above 1 the labels have a decimal
  int64_t scaleMaxKBps = 0;  // the rate at the top of the plot
};

// The scale for a largest value of dataMaxKBps (maxima below 10 KB/s take
// the scale of the smallest unit, 1 KB/s; values beyond 0 to INT32_MAX
// take the nearest of the two); its top is always above zero.
RateScale ComputeRateScale(int64_t dataMaxKBps);

// The benchmark chart's scales: rates on the left, milliseconds on the right.
struct SpeedScale {
  RateScale rate;
  int scaleMaxMs = 0;  // msPreferred on the same grid
};
SpeedScale ComputeSpeedScale(int64_t dataMaxKBps, int msPreferred);

// The file benchmark chart's scale, which never goes below 20,000 KB/s.
RateScale ComputeFileChartScale(int64_t dataMaxKBps);

// The rate labels of the even grid lines, from the top down.
std::vector<std::string> RateLabels(const RateScale& scale);
// The millisecond labels of the even grid lines, from the top down.
std::vector<std::string> MsLabels(const SpeedScale& scale);

struct PlotArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
struct ChartPoint {
  int x = 0;
  int y = 0;
};

// Where transfer-rate sample index (0 to 199) of rateKBps ends its segment.
ChartPoint RatePoint(const PlotArea& plot, int64_t scaleMaxKBps, int index, int32_t rateKBps);
// Where an access of seekSpan thousandths taking ms milliseconds is dotted;
// slower accesses than scaleMaxMs land above the plot.
ChartPoint AccessPoint(const PlotArea& plot, int scaleMaxMs, int32_t seekSpan, double ms);

}  // namespace kvx
