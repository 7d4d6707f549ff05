// The arithmetic of the AAM sweep chart: average access time against level.
#pragma once

#include <vector>

#include "jobs/aam_texts.h"
#include "jobs/chart_scale.h"

namespace kvx {

// The top of the millisecond scale: the slowest average rounded up to a
// multiple of 5, at least 5.
int AamSweepScaleMs(const std::vector<AamSweepPoint>& points);

// Where a level's average lands: 128 at the plot's left edge, 254 at its
// right, 0 ms on its bottom line; slower than the scale stays on the top line.
ChartPoint AamSweepPlotPoint(const PlotArea& plot, int scaleMaxMs, int level, double ms);

}  // namespace kvx
