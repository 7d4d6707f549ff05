// The notification-area picture of a temperature, pixel for pixel, and the
// texts beside it.
#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <array>

#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

constexpr ColorRef kNormal = Rgb(0, 0, 255);
constexpr ColorRef kCritical = Rgb(255, 0, 0);

AppSettings Colours(int critical) {
  AppSettings s;
  s.temperatureColor = kNormal;
  s.criticalTemperatureColor = kCritical;
  s.criticalTemperature = critical;
  return s;
}

using Picture = std::array<const char*, 16>;

// '#' an opaque pixel in the ink, '.' transparent white; drawn from the
// digit rows by hand, independently of the code.
constexpr Picture k45 = {
    "................", "................", "................", "..............#.",
    "....#..#####.#.#", "...##..#......#.", "..#.#..#........", "..#.#..####.....",
    ".#..#......#....", ".#####.....#....", "....#..#...#....", "....#...###.....",
    "................", "................", "................", "................",
};
constexpr Picture k100 = {
    "................", "................", "................", "................",
    ".#...###...###..", "##..#...#.#...#.", ".#..#...#.#...#.", ".#..#...#.#...#.",
    ".#..#...#.#...#.", ".#..#...#.#...#.", ".#..#...#.#...#.", "###..###...###..",
    "................", "................", "................", "................",
};
constexpr Picture k00 = {
    "................", "................", "................", "..............#.",
    "..###...###..#.#", ".#...#.#...#..#.", ".#...#.#...#....", ".#...#.#...#....",
    ".#...#.#...#....", ".#...#.#...#....", ".#...#.#...#....", "..###...###.....",
    "................", "................", "................", "................",
};

// The first pixel that differs from the picture, as "column,row"; empty when all match.
std::string FirstDifference(const QImage& image, const Picture& picture, ColorRef ink) {
  const QRgb opaque = qRgba(RedOf(ink), GreenOf(ink), BlueOf(ink), 255);
  const QRgb clear = qRgba(255, 255, 255, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (image.pixel(x, y) != (picture[y][x] == '#' ? opaque : clear))
        return std::to_string(x) + "," + std::to_string(y);
  return {};
}

TEST(MakeTemperatureIcon, DigitsRingAndColourFollowTheGlyphRules) {
  struct Case {
    int value;
    int critical;
    const Picture* picture;
    ColorRef ink;
    const char* name;
  } cases[] = {
      {45, 55, &k45, kNormal, "45 below the critical 55"},
      {45, 45, &k45, kCritical, "45 at the critical 45"},
      {100, 101, &k100, kNormal, "100, three digits, no ring"},
      {100, 55, &k100, kCritical, "100 over the critical 55"},
      {0, 55, &k00, kNormal, "the first icon, 00"},
      // Fahrenheit: the value and the threshold are both in that unit.
      {113, 131, nullptr, kNormal, "113 F below 131 F"},
      {131, 131, nullptr, kCritical, "131 F at 131 F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = MakeTemperatureIcon(c.value, Colours(c.critical));
    ASSERT_EQ(QSize(16, 16), image.size());
    EXPECT_TRUE(image.hasAlphaChannel());
    if (c.picture) {
      EXPECT_EQ("", FirstDifference(image, *c.picture, c.ink));
    } else {
      const QRgb other = c.ink == kNormal ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 255);
      int inked = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          inked += qAlpha(image.pixel(x, y)) == 255;
          EXPECT_NE(other, image.pixel(x, y));
        }
      EXPECT_GT(inked, 20);
    }
  }
}

TEST(MakeTemperatureIcon, ThreeWideDigitsLoseTheirLastColumnOnly) {
  // 208: digits at columns 0-4, 6-10 and 12-16; column 16 is beyond the icon.
  const QImage image = MakeTemperatureIcon(208, Colours(300));
  const QRgb ink = qRgba(0, 0, 255, 255);
  EXPECT_EQ(ink, image.pixel(12, 5));  // the 8's left side
  EXPECT_EQ(ink, image.pixel(15, 4));  // the top of its bowl
  // 15 pixels of the 2, 18 of the 0, 19 of the 8 less the 5 of its right
  // side: nothing drawn elsewhere in place of the lost column.
  int inked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) inked += image.pixel(x, y) == ink;
  EXPECT_EQ(47, inked);
}

TEST(MakeTemperatureIcon, CriticalThresholdIsInclusive) {
  const AppSettings s = Colours(50);
  const auto inkAt = [&](int value) { return MakeTemperatureIcon(value, s).pixel(4, 11); };
  // Column 4, row 11 is inked by the bottom of a 4 in the tens place.
  EXPECT_EQ(qRgba(0, 0, 255, 255), inkAt(49));
  EXPECT_EQ(qRgba(255, 0, 0, 255), inkAt(50));
}

TEST(MakeTemperatureIcon, PicturesToLookAt) {
  // Each picture eight times as large, side by side on grey.
  const int values[] = {0, 45, 49, 50, 100, 122, 999};
  QImage sheet(16 * 8 * 7 + 8 * 8, 16 * 8 + 16, QImage::Format_ARGB32);
  sheet.fill(QColor(160, 160, 160));
  QPainter painter(&sheet);
  int x = 8;
  for (int value : values) {
    painter.drawImage(QRect(x, 8, 128, 128), MakeTemperatureIcon(value, Colours(50)));
    x += 136;
  }
  painter.end();
  EXPECT_TRUE(test::SaveScreenshot(sheet, "tray_icons"));
}

TEST(TrayTexts, TooltipHasTheSignBalloonTheLetter) {
  struct Case {
    int32_t units;
    const char* tooltip;
    const char* balloon;
  } cases[] = {
      {1, "ABC 1000\n温度：45℃", "ABC 1000\n温度：45C"},
      {2, "ABC 1000\n温度：113℉", "ABC 1000\n温度：113F"},
  };
  for (const Case& c : cases) {
    const int value = c.units == 1 ? 45 : 113;
    EXPECT_EQ(QString::fromUtf8(c.tooltip), TrayTooltip("ABC 1000", value, c.units));
    EXPECT_EQ(QString::fromUtf8(c.balloon), TrayBalloonText("ABC 1000", value, c.units));
  }
}

}  // namespace
}  // namespace kvx
