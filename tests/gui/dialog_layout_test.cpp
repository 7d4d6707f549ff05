#include "ui/dialog_layout.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace kvx {
namespace {

TEST(DialogLayout, DialogFontIsAnInstalledCjkFace) {
  const QFont font = DialogFont();
  const QString family = QFontInfo(font).family();
  EXPECT_TRUE(family == QLatin1String("WenQuanYi Micro Hei") || family == QLatin1String("Noto Sans CJK SC"))
      << family.toStdString();
  const DialogFontMetrics metrics = MeasureDialogFont(font);
  // 9 points on a 96-dpi screen: a 12-pixel face, its lines 12 to 18 high.
  EXPECT_GE(metrics.height, 12);
  EXPECT_LE(metrics.height, 18);
  EXPECT_GE(metrics.averageCharWidth, 5);
  EXPECT_LE(metrics.averageCharWidth, 8);
  RecordProperty("dialog_font_height", metrics.height);
  RecordProperty("dialog_font_average_width", metrics.averageCharWidth);
}

// Some CJK faces map "℃" to an empty glyph; the temperature would lose its unit.
TEST(DialogLayout, DialogFontDrawsEveryKindOfCharacterShown) {
  for (const char* text : {"℃", "℉", "：", "温", "A"}) {
    SCOPED_TRACE(text);
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(DialogFont());
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(text));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) inked += qGray(image.pixel(x, y)) < 128;
    EXPECT_GE(inked, 4);
  }
}

TEST(DialogLayout, ControlsArePlacedAndMovedInTheirParent) {
  QWidget parent;
  QWidget control(&parent);
  PlaceControl(&control, {227, 3, 19, 17}, {6, 12});
  EXPECT_EQ(QRect(341, 5, 28, 25), control.geometry());

  MoveByGrowth(&control, 10, 4, GrowthMode::kFollowBottomRight, kGrowHeight);
  EXPECT_EQ(QRect(351, 9, 28, 29), control.geometry());
  MoveByGrowth(&control, 10, 4, static_cast<GrowthMode>(9), kGrowWidth | kGrowHeight);
  EXPECT_EQ(QRect(351, 9, 28, 29), control.geometry());
}

}  // namespace
}  // namespace kvx
