#include "jobs/aam_sweep_scale.h"

#include <algorithm>
#include <cmath>

namespace kvx {

namespace {

constexpr int kScaleStepMs = 5;

}  // namespace

int AamSweepScaleMs(const std::vector<AamSweepPoint>& points) {
  double slowest = 0;
  for (const AamSweepPoint& point : points) slowest = std::max(slowest, point.averageMs);
  const int steps = std::max(1, static_cast<int>(std::ceil(slowest / kScaleStepMs)));
  return steps * kScaleStepMs;
}

ChartPoint AamSweepPlotPoint(const PlotArea& plot, int scaleMaxMs, int level, double ms) {
  const int span = kAamLevelMax - kAamLevelMin;
  const int along = std::clamp(level, kAamLevelMin, kAamLevelMax) - kAamLevelMin;
  const int bottom = plot.top + plot.height - 1;
  const double share = scaleMaxMs > 0 ? std::clamp(ms / scaleMaxMs, 0.0, 1.0) : 0.0;
  return {plot.left + along * (plot.width - 1) / span,
          bottom - static_cast<int>(std::lround(share * (plot.height - 1)))};
}

}  // namespace kvx
