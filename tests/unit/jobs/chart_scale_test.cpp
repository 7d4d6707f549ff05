#include "jobs/chart_scale.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

using Labels = std::vector<std::string>;

TEST(ChartScale, ChooseGridStep) {
  EXPECT_EQ(5, ChooseGridStep(21));   // a = 0
  EXPECT_EQ(10, ChooseGridStep(59));  // a and b negative, c = 5
  EXPECT_EQ(10, ChooseGridStep(61));
  EXPECT_EQ(5, ChooseGridStep(16));
  EXPECT_EQ(5, ChooseGridStep(51));
}

TEST(ChartScale, BenchmarkChartWorkedScales) {
  struct Case {
    int64_t dataMax;
    int step, q, n;
    int64_t scaleMaxKBps;
    int scaleMaxMs;
    Labels rates, ms;
  };
  const Case cases[] = {
      {20000, 5, 5, 10, 25600, 50, {"25", "20", "15", "10", "5"}, {"50", "40", "30", "20", "10"}},
      {58000,
       10,
       6,
       12,
       61440,
       60,
       {"60", "50", "40", "30", "20", "10"},
       {"60", "50", "40", "30", "20", "10"}},
      {60000,
       10,
       7,
       14,
       71680,
       35,
       {"70", "60", "50", "40", "30", "20", "10"},
       {"35", "30", "25", "20", "15", "10", "5"}},
      {150000, 5, 4, 8, 204800, 40, {"200", "150", "100", "50"}, {"40", "30", "20", "10"}},
      {5000,
       5,
       11,
       22,
       5632,
       55,
       {"5.5", "5.0", "4.5", "4.0", "3.5", "3.0", "2.5", "2.0", "1.5", "1.0", "0.5"},
       {"55", "50", "45", "40", "35", "30", "25", "20", "15", "10", "5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataMax);
    const SpeedScale scale = ComputeSpeedScale(c.dataMax, 50);
    EXPECT_EQ(c.step, scale.rate.step);
    EXPECT_EQ(c.q, scale.rate.q);
    EXPECT_EQ(c.n, scale.rate.gridLines);
    EXPECT_EQ(c.scaleMaxKBps, scale.rate.scaleMaxKBps);
    EXPECT_EQ(c.scaleMaxMs, scale.scaleMaxMs);
    EXPECT_EQ(c.rates, RateLabels(scale.rate));
    EXPECT_EQ(c.ms, MsLabels(scale));
  }
}

TEST(ChartScale, LabelsKeepTheirDotUnderADecimalCommaLocale) {
  KVX_USE_DECIMAL_COMMA_LOCALE();
  const Labels rates = RateLabels(ComputeSpeedScale(5000, 50).rate);
  ASSERT_EQ(11u, rates.size());
  EXPECT_EQ("5.5", rates.front());
  EXPECT_EQ("0.5", rates.back());
}

TEST(ChartScale, MaximaBelowTenKBpsStillHoldTheirSamples) {
  for (int64_t dataMax = 0; dataMax < 10; ++dataMax) {
    SCOPED_TRACE(dataMax);
    const SpeedScale scale = ComputeSpeedScale(dataMax, 50);
    EXPECT_GE(scale.rate.scaleMaxKBps, dataMax);
    EXPECT_GT(scale.rate.scaleMaxKBps, 0);
    EXPECT_EQ(50, scale.scaleMaxMs);
  }
  EXPECT_EQ(10, ComputeSpeedScale(9, 50).rate.scaleMaxKBps);
}

// Maxima no rate field can hold (a negative rate, beyond int32) take the
// scale of the nearest one they can, so the plot always has a height.
TEST(ChartScale, MaximaOutsideTheRateFieldTakeTheNearestScale) {
  const PlotArea plot{40, 12, 398, 200};
  struct Case {
    int64_t dataMax;
    int64_t like;
  } cases[] = {
      {INT32_MIN, 0}, {-1, 0}, {INT64_MIN, 0}, {INT64_MAX, INT32_MAX}, {1ll << 40, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataMax);
    const SpeedScale scale = ComputeSpeedScale(c.dataMax, 50);
    const SpeedScale like = ComputeSpeedScale(c.like, 50);
    EXPECT_EQ(like.rate.gridLines, scale.rate.gridLines);
    EXPECT_EQ(like.rate.scaleMaxKBps, scale.rate.scaleMaxKBps);
    EXPECT_EQ(like.scaleMaxMs, scale.scaleMaxMs);
    ASSERT_GT(scale.rate.scaleMaxKBps, 0);
    EXPECT_EQ(212, RatePoint(plot, scale.rate.scaleMaxKBps, 0, 0).y);
  }
  EXPECT_EQ(RateLabels(ComputeRateScale(INT32_MAX)), RateLabels(ComputeRateScale(INT64_MAX)));
}

TEST(ChartScale, FileChartScale) {
  struct Case {
    int64_t dataMax;
    int64_t scaleMaxKBps;
    std::string topLabel;
    size_t labels;
  };
  const Case cases[] = {
      {0, 25600, "25", 5},  // never below the scale of 20,000
      {20000, 25600, "25", 5},
      {30000, 35840, "35", 7},
      {150000, 204800, "200", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataMax);
    const RateScale scale = ComputeFileChartScale(c.dataMax);
    EXPECT_EQ(c.scaleMaxKBps, scale.scaleMaxKBps);
    const Labels labels = RateLabels(scale);
    ASSERT_EQ(c.labels, labels.size());
    EXPECT_EQ(c.topLabel, labels.front());
  }
  EXPECT_EQ(50, ComputeFileChartScale(150000).labelStep);
}

TEST(ChartScale, PointMappings) {
  const PlotArea plot{40, 12, 398, 200};
  struct RateCase {
    int index;
    int32_t rate;
    int x, y;
  };
  // scaleMaxKBps 25600: the bottom is 0 KB/s, the top 25600.
  for (const RateCase& c : {RateCase{0, 0, 40, 212}, RateCase{199, 25600, 438, 12},
                            RateCase{100, 12800, 240, 112}, RateCase{1, 20000, 42, 55}}) {
    const ChartPoint p = RatePoint(plot, 25600, c.index, c.rate);
    EXPECT_EQ(c.x, p.x) << c.index;
    EXPECT_EQ(c.y, p.y) << c.index;
  }
  struct AccessCase {
    int32_t span;
    double ms;
    int x, y;
  };
  for (const AccessCase& c : {AccessCase{0, 0.0, 40, 212}, AccessCase{999, 50.0, 437, 12},
                              AccessCase{500, 12.3, 239, 162},
                              // 70 ms on a 50 ms scale: above the plot.
                              AccessCase{250, 70.0, 139, -68}}) {
    const ChartPoint p = AccessPoint(plot, 50, c.span, c.ms);
    EXPECT_EQ(c.x, p.x) << c.span;
    EXPECT_EQ(c.y, p.y) << c.span;
  }
}

}  // namespace
}  // namespace kvx
