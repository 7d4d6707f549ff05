#include "jobs/chart_scale.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "text/number_text.h"

namespace kvx {

namespace {

constexpr int64_t kFileChartMinimumKBps = 20000;
constexpr int kRateSampleSpan = 199;
constexpr int kSeekSpanRange = 1000;

int DecimalDigits(int64_t value) {
  char text[32];
  return std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
}

// 10^(digits - 2), at least 1 so that maxima below 10 KB/s get a scale.
int64_t ScaleUnit(int64_t dataMaxKBps) {
  int64_t unit = 1;
  for (int i = 2; i < DecimalDigits(dataMaxKBps); ++i) unit *= 10;
  return unit;
}

}  // namespace

int ChooseGridStep(int u) {
  auto orThousand = [](int v) { return v < 0 ? 1000 : v; };
  const int a = orThousand(10 - u / 2);
  const int b = orThousand(10 - u / 5);
  const int c = orThousand(10 - u / 10);
  return c < std::min(a, b) ? 10 : 5;
}

RateScale ComputeRateScale(int64_t dataMaxKBps) {
  // Rates are int32 KB/s and never negative; a value outside that range
  // would leave a scale without grid lines, and a division by its zero top.
  dataMaxKBps = std::clamp<int64_t>(dataMaxKBps, 0, std::numeric_limits<int32_t>::max());
  const int64_t unit = ScaleUnit(dataMaxKBps);
  const int u = static_cast<int>(dataMaxKBps / unit + 1);
  RateScale scale;
  scale.step = ChooseGridStep(u);
  scale.q = (u + scale.step - 1) / scale.step;
  scale.gridLines = 2 * scale.q;
  // r = 1000 ÷ unit: above 1000 the step grows instead and r stays 1.
  if (unit < 1000) {
    scale.ratio = static_cast<int>(1000 / unit);
    scale.labelStep = scale.step;
  } else {
    scale.ratio = 1;
    scale.labelStep = static_cast<int>(scale.step * unit / 1000);
  }
  scale.scaleMaxKBps = static_cast<int64_t>(scale.gridLines) * scale.labelStep * 512 / scale.ratio;
  return scale;
}

SpeedScale ComputeSpeedScale(int64_t dataMaxKBps, int msPreferred) {
  SpeedScale scale;
  scale.rate = ComputeRateScale(dataMaxKBps);
  const int n = scale.rate.gridLines;
  const int labelled = 5 * scale.rate.q;
  scale.scaleMaxMs = (msPreferred + n - 1) / n * n / labelled * labelled;
  return scale;
}

RateScale ComputeFileChartScale(int64_t dataMaxKBps) {
  return ComputeRateScale(std::max(dataMaxKBps, kFileChartMinimumKBps));
}

std::vector<std::string> RateLabels(const RateScale& scale) {
  std::vector<std::string> labels;
  for (int j = 0; j < scale.gridLines; j += 2) {
    const double value = (scale.gridLines - j) * scale.labelStep * 0.5;
    labels.push_back(scale.ratio == 1 ? FixedText(value, 0) : FixedText(value / scale.ratio, 1));
  }
  return labels;
}

std::vector<std::string> MsLabels(const SpeedScale& scale) {
  std::vector<std::string> labels;
  const int n = scale.rate.gridLines;
  for (int j = 0; j < n; j += 2)
    labels.push_back(std::to_string(scale.scaleMaxMs - scale.scaleMaxMs * j / n));
  return labels;
}

ChartPoint RatePoint(const PlotArea& plot, int64_t scaleMaxKBps, int index, int32_t rateKBps) {
  ChartPoint point;
  point.x = plot.left + index * plot.width / kRateSampleSpan;
  point.y = static_cast<int>((scaleMaxKBps - rateKBps) * plot.height / scaleMaxKBps + plot.top);
  return point;
}

ChartPoint AccessPoint(const PlotArea& plot, int scaleMaxMs, int32_t seekSpan, double ms) {
  ChartPoint point;
  point.x = plot.left + seekSpan * plot.width / kSeekSpanRange;
  point.y = static_cast<int>((scaleMaxMs - ms) * plot.height / scaleMaxMs + plot.top);
  return point;
}

}  // namespace kvx
