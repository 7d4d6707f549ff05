#include "pages/block_map.h"

#include <gtest/gtest.h>

#include "pages/legend_box.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kLightGrey = qRgb(192, 192, 192);

// The inside of cell k (its border excluded).
QRect Inside(const CBlockMap& map, int k) {
  const MapRect r = CellRect(map.layout(), k);
  return QRect(r.left + 1, r.top + 1, r.width - 2, r.height - 2);
}

TEST(CBlockMap, SetCellPaintsThatCellAndResizeKeepsEveryState) {
  CBlockMap map;
  map.resize(410, 283);
  map.show();
  ASSERT_EQ(QSize(410, 283), map.size());
  map.SetCell(0, kBlockGood);
  map.SetCell(51, kBlockDamaged);
  for (int k = 2496; k < kMapCells; ++k) map.SetCell(k, kBlockOutside);
  map.SetCell(kMapCells, kBlockDamaged);  // ignored
  map.SetCell(-1, kBlockDamaged);

  const QImage& image = map.picture();
  // 8 × 5 cells drawn 9 × 6 with their borders: 7 × 4 pixels inside.
  const int cellInside = 7 * 4;
  EXPECT_EQ(cellInside, test::CountPixels(image, kGreen));
  EXPECT_EQ(cellInside, test::CountPixels(image, kRed, Inside(map, 51)));
  EXPECT_EQ(cellInside, test::CountPixels(image, kRed));
  EXPECT_EQ(4 * cellInside, test::CountPixels(image, kLightGrey));
  EXPECT_EQ(cellInside, test::CountPixels(image, kGrey, Inside(map, 1)));
  // Neighbouring cells share one black border line.
  const MapRect c1 = CellRect(map.layout(), 1);
  EXPECT_EQ(qRgb(0, 0, 0), image.pixel(c1.left, c1.top + 2));
  test::SaveScreenshot(image, QStringLiteral("block_map_410x283"));

  map.resize(600, 420);  // 12 × 8 cells now, 11 × 7 inside
  EXPECT_EQ((BlockMapLayout{12, 8, 0, 10}), map.layout());
  EXPECT_EQ(11 * 7, test::CountPixels(map.picture(), kRed));
  EXPECT_EQ(11 * 7, test::CountPixels(map.picture(), kGreen, Inside(map, 0)));
  EXPECT_EQ(kBlockDamaged, map.cell(51));
}

TEST(CLegendBox, SquareCentredOnTheHeightCaptionBeside) {
  CLegendBox box;
  box.resize(80, 14);
  box.SetColor(Rgb(0, 255, 0));
  box.SetCaption(QStringLiteral(" = 400 KB"));
  const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Top = (14 − 6) / 2 = 4: the 8 × 8 square's inside is 6 × 6 green.
  EXPECT_EQ(36, test::CountPixels(image, kGreen, QRect(0, 4, 8, 8)));
  EXPECT_EQ(36, test::CountPixels(image, kGreen));
  EXPECT_EQ(qRgb(0, 0, 0), image.pixel(0, 4));
  EXPECT_EQ(qRgb(0, 0, 0), image.pixel(7, 11));
  int ink = 0;  // the caption's dark pixels, right of the square
  for (int y = 0; y < image.height(); ++y)
    for (int x = 10; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 100;
  EXPECT_GT(ink, 10);
  test::SaveScreenshot(image, QStringLiteral("legend_box"));
}

}  // namespace
}  // namespace kvx
