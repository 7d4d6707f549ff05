#include "jobs/aam_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/aam_sweep_scale.h"
#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

TEST(AamTexts, ViewOfTheDrivesWord94) {
  struct Case {
    bool enabled;
    int levels;
    const char *current, *recommended;
    int slider;
  };
  const Case cases[] = {
      {true, 0x80FE, "254", "128", 254},
      {true, 0xFE80, "128", "254", 128},
      {false, 0x80C8, "200", "128", 200},
      // IDENTIFY failed: the word reads -1; Set never sends 255 back.
      {false, -1, "255", "-1", 254},
      // Vendor-specific level 0 and a reserved level below the range.
      {true, 0x8000, "0", "128", 128},
      {true, 0x807F, "127", "128", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    const AamView view = AamViewOf(c.enabled, c.levels);
    EXPECT_EQ(c.current, view.current);
    EXPECT_EQ(c.recommended, view.recommended);
    EXPECT_EQ(c.slider, view.sliderLevel);
    EXPECT_EQ(c.enabled, view.enabled);
    EXPECT_TRUE(view.usable);
  }
  const AamView none = AamViewWithoutAam();
  EXPECT_EQ("n/a", none.current);
  EXPECT_EQ("n/a", none.recommended);
  EXPECT_FALSE(none.usable);
  EXPECT_FALSE(none.enabled);
}

TEST(AamTexts, Progress) {
  EXPECT_EQ(0, AamTestPercent(0));
  EXPECT_EQ(12, AamTestPercent(100));
  EXPECT_EQ(99, AamTestPercent(799));  // the bar shows 99 at the last read
  EXPECT_EQ(0, AamSweepPercent(0, 0));
  EXPECT_EQ(50, AamSweepPercent(8, 400));  // 17 levels: halfway through the ninth
  EXPECT_EQ(99, AamSweepPercent(16, 799));
}

TEST(AamTexts, SweepLevelsEndOn254) {
  const std::vector<int> levels = AamSweepLevels();
  ASSERT_EQ(17u, levels.size());
  EXPECT_EQ(128, levels.front());
  EXPECT_EQ(248, levels[15]);
  EXPECT_EQ(254, levels.back());
  for (size_t i = 1; i + 1 < levels.size(); ++i) EXPECT_EQ(8, levels[i] - levels[i - 1]);
}

TEST(AamTexts, SweepReportListsThePairs) {
  test::ScopedLocale german("de_DE.UTF-8");
  const std::string report =
      AamSweepReport("QEMU HARDDISK", {{128, 17.25}, {136, 12.0}, {254, 8.04}}, 200);
  EXPECT_EQ(
      "Korvex Pro: QEMU HARDDISK AAM\r\n\r\n"
      "AAM 值    平均存取时间\r\n"
      "128       17.2 ms\r\n"
      "136       12.0 ms\r\n"
      "254       8.0 ms\r\n"
      "原值      200\r\n",
      report);
}

TEST(AamSweepScale, ScaleAndPoints) {
  EXPECT_EQ(5, AamSweepScaleMs({}));
  EXPECT_EQ(5, AamSweepScaleMs({{128, 0.2}}));
  EXPECT_EQ(20, AamSweepScaleMs({{128, 17.3}, {136, 9.0}}));
  EXPECT_EQ(15, AamSweepScaleMs({{128, 15.0}}));

  const PlotArea plot{10, 5, 127, 101};  // 126 pixels across, 100 up
  struct Case {
    int level;
    double ms;
    int x, y;
  };
  const Case cases[] = {
      {128, 0, 10, 105},  {254, 20, 136, 5},  {191, 10, 73, 55},
      {136, 5, 18, 80},   {254, 45, 136, 5},  // slower than the scale: on the top line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const ChartPoint p = AamSweepPlotPoint(plot, 20, c.level, c.ms);
    EXPECT_EQ(c.x, p.x);
    EXPECT_EQ(c.y, p.y);
  }
}

}  // namespace
}  // namespace kvx
