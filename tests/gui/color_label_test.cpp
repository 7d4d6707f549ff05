#include "ui/color_label.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include "ui/dialog_layout.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

constexpr QSize kLabelSize(93, 15);

QImage Picture(CColorLabel& label) { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int PixelsOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

TEST(CColorLabel, StartsWithSystemColoursAndTheDialogFont) {
  CColorLabel label;
  label.resize(kLabelSize);
  label.SetText(QStringLiteral("■■"));
  const QImage image = Picture(label);
  EXPECT_EQ(qRgb(240, 240, 240), image.pixel(0, 0));
  EXPECT_GT(PixelsOf(image, qRgb(0, 0, 0)), 20);
  EXPECT_EQ(DialogFont(), label.font());
}

TEST(CColorLabel, TextAndBackgroundColoursShowAtTheNextRepaint) {
  CColorLabel label;
  label.resize(kLabelSize);
  label.SetText(QStringLiteral("■■"));
  label.SetTextColor(Rgb(255, 0, 0));
  label.SetBackgroundColor(Rgb(0, 0, 128));
  const QImage image = Picture(label);
  EXPECT_EQ(qRgb(0, 0, 128), image.pixel(0, 0));
  EXPECT_EQ(qRgb(0, 0, 128), image.pixel(kLabelSize.width() - 1, kLabelSize.height() - 1));
  EXPECT_GT(PixelsOf(image, qRgb(255, 0, 0)), 20);
  EXPECT_EQ(0, PixelsOf(image, qRgb(0, 0, 0)));
}

TEST(CColorLabel, BoldOffRestoresTheNormalFont) {
  CColorLabel fresh;
  CColorLabel toggled;
  for (CColorLabel* l : {&fresh, &toggled}) {
    l->resize(kLabelSize);
    l->SetText(QStringLiteral("123.4 MB/s"));
  }
  toggled.SetBold(true);
  EXPECT_EQ(QFont::Bold, toggled.font().weight());
  const QImage bold = Picture(toggled);
  toggled.SetBold(false);

  EXPECT_EQ(fresh.font(), toggled.font());
  EXPECT_EQ(QFont::Normal, toggled.font().weight());
  EXPECT_EQ(Picture(fresh), Picture(toggled));
  EXPECT_NE(bold, Picture(toggled));
}

// The result labels as the Benchmark page uses them, for a developer to look at.
TEST(CColorLabel, Screenshot) {
  QWidget panel;
  auto* layout = new QHBoxLayout(&panel);
  const struct {
    const char* text;
    ColorRef textColor;
    ColorRef background;
    bool bold;
  } looks[] = {
      {"普通 Normal", kWindowTextColor, kButtonFaceColor, false},
      {"123.4 MB/s", kWindowTextColor, kButtonFaceColor, true},
      {"读取 56.7 MB/s", Rgb(255, 255, 255), Rgb(0, 192, 255), true},
      {"写入 45℃", Rgb(0, 0, 0), Rgb(255, 128, 0), false},
  };
  for (const auto& look : looks) {
    auto* label = new CColorLabel(&panel);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(kLabelSize);
    label->SetText(QString::fromUtf8(look.text));
    label->SetTextColor(look.textColor);
    label->SetBackgroundColor(look.background);
    label->SetBold(look.bold);
    layout->addWidget(label);
  }
  panel.adjustSize();
  EXPECT_TRUE(test::SaveScreenshot(panel.grab().toImage(), QStringLiteral("color_label")));
}

}  // namespace
}  // namespace kvx
