#include "ui/dialog_units.h"

#include <gtest/gtest.h>

#include <optional>

namespace kvx {
namespace {

// A 9-point CJK dialog font of 12-pixel height whose letters average 6 pixels.
constexpr DialogFontMetrics kFont{6, 12};

TEST(DialogUnits, AverageCharWidthRoundsAsTheDialogManager) {
  EXPECT_EQ(6, AverageCharWidth(312));  // 12.0 per pair of letters
  EXPECT_EQ(7, AverageCharWidth(338));  // 13 / 2 rounds up
  EXPECT_EQ(6, AverageCharWidth(337));  // 12.96 truncates first
  EXPECT_EQ(0, AverageCharWidth(0));
}

TEST(DialogUnits, RectanglesConvertEdgeByEdge) {
  const struct {
    ControlRect units;
    ControlRect pixels;
  } cases[] = {
      {{0, 0, 376, 275}, {0, 0, 564, 413}},     // the main window: 412.5 rounds up
      {{227, 3, 19, 17}, {341, 5, 28, 25}},     // an image button
      {{1, 1, 1, 1}, {2, 2, 1, 1}},             // 1.5 -> 2 but 3 - 2 = 1 wide
      {{2, 2, 1, 1}, {3, 3, 2, 2}},             // touches the one before it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.pixels, DialogRectToPixels(c.units, kFont));
  }
  EXPECT_EQ(-2, DialogUnitsToPixelsX(-1, kFont));  // halves away from zero
}

TEST(MoveByGrowth, ModesAndFlags) {
  const ControlRect c{10, 20, 30, 40};
  // Modes by their template numbers. dx and dy are odd and dy negative:
  // halves truncate toward zero.
  const int dx = 7;
  const int dy = -5;
  const struct {
    int mode;
    int flags;
    std::optional<ControlRect> moved;
  } cases[] = {
      {1, 0, ControlRect{17, 20, 30, 40}},
      {2, kGrowWidth, ControlRect{10, 20, 37, 40}},
      {2, kGrowWidth | kGrowHeight, ControlRect{10, 20, 37, 35}},
      {3, kGrowHeight, ControlRect{10, 15, 30, 35}},
      {4, 0, ControlRect{13, 20, 30, 40}},
      {5, 0, ControlRect{17, 18, 30, 40}},
      {6, kGrowWidth, ControlRect{17, 15, 37, 40}},
      {0, kGrowWidth, std::nullopt},
      {7, 0, std::nullopt},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.mode);
    EXPECT_EQ(c2.moved, MoveByGrowth(c, dx, dy, static_cast<GrowthMode>(c2.mode), c2.flags));
  }
}

}  // namespace
}  // namespace kvx
