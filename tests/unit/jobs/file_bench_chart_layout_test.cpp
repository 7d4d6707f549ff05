#include "jobs/file_bench_chart_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

TEST(FileChartScale, NeverBelowTwentyThousandAndGrowsWithTheMaximum) {
  struct Case {
    int64_t dataMaxKBps;
    int64_t scaleMaxKBps;
    int step;
    int q;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, 25600, 5, 5, {"25", "20", "15", "10", "5"}},
      {20000, 25600, 5, 5, {"25", "20", "15", "10", "5"}},
      {30000, 35840, 5, 7, {"35", "30", "25", "20", "15", "10", "5"}},
      {150000, 204800, 5, 4, {"200", "150", "100", "50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataMaxKBps);
    const RateScale scale = ComputeFileChartScale(c.dataMaxKBps);
    EXPECT_EQ(scale.scaleMaxKBps, c.scaleMaxKBps);
    EXPECT_EQ(scale.step, c.step);
    EXPECT_EQ(scale.q, c.q);
    EXPECT_EQ(RateLabels(scale), c.labels);
  }
}

TEST(FileChartLayout, PlotColumnsAndOneBar) {
  // A 400 × 300 chart whose "8192" measures 24 × 12 pixels.
  const PlotArea plot = FileChartPlot(400, 300, 24, 12);
  EXPECT_EQ(plot.left, 24);
  EXPECT_EQ(plot.top, 14);
  EXPECT_EQ(plot.width, 388 - 24);
  EXPECT_EQ(plot.height, 283 - 14);

  // Column 3: left + 364 × 3 / 15 + (364 / 15) / 2 = 24 + 72 + 12.
  EXPECT_EQ(FileChartColumnCentre(plot, 3), 108);
  EXPECT_EQ(FileChartGridY(plot, 3, 10), 14 + 269 * 3 / 10);

  // 12,800 KB/s on the 25,600 scale reaches half the plot's height
  // (rounded down: 269 / 2 = 134 rows above it).
  const int64_t top = 25600;
  const int x = 24 + 364 * 3 / 15 + 364 / 30;
  EXPECT_EQ(FileChartBar(plot, top, 3, FileSeries::kWrite, 12800), (PixelBox{x, 14 + 134, x + 8, 282}));
  EXPECT_EQ(FileChartBar(plot, top, 3, FileSeries::kRead, 12800), (PixelBox{x - 9, 148, x - 1, 282}));
  EXPECT_EQ(FileChartBar(plot, top, 3, FileSeries::kWrite, top).top, plot.top);
}

TEST(FileChartLayout, ColumnLabels) {
  EXPECT_EQ(FileChartColumnLabel(0), "0.5");
  EXPECT_EQ(FileChartColumnLabel(1), "1");
  EXPECT_EQ(FileChartColumnLabel(14), "8192");
}

}  // namespace
}  // namespace kvx
