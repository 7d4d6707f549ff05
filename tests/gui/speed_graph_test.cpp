#include "pages/speed_graph.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "ui/fill_gradient.h"
#include "ui/qt_colorref.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

using test::CountPixels;

constexpr QSize kChartSize(412, 408);
constexpr ColorRef kReadColor = Rgb(0, 192, 255);

enum class Align { Left, Centre, Right };

class SpeedGraphTest : public testing::Test {
 protected:
  void SetUp() override {
    chart_.curveColor = kReadColor;
    chart_.resize(kChartSize);
    chart_.Redraw();
  }

  QImage Picture() { return chart_.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Whether text stands in the picture with its top at top, aligned at x,
  // as a rendering of the text alone on the chart's background shows it;
  // the first skipTop and last skipBottom rows of the text's box are not
  // compared.
  ::testing::AssertionResult ShowsLabel(const QImage& picture, const QString& text, int x, int top,
                                        Align align, int skipTop = 0, int skipBottom = 0) {
    const QFontMetrics metrics(chart_.labelFont());
    const int width = metrics.horizontalAdvance(text);
    const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    QImage expected(picture.size(), QImage::Format_RGB32);
    expected.fill(chart_.palette().color(QPalette::Window));
    {
      QPainter painter(&expected);
      painter.setFont(chart_.labelFont());
      painter.setPen(Qt::black);
      painter.drawText(left, top + metrics.ascent(), text);
    }
    const QRect box(left, top + skipTop, width, metrics.height() - skipTop - skipBottom);
    // Outside the picture both copies read as zeros: an edge would hide a cut label.
    if (!picture.rect().contains(box))
      return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" is cut: its box "
                                           << left << "," << top << " " << width << "x"
                                           << metrics.height() << " leaves the chart";
    const QRgb background = chart_.palette().color(QPalette::Window).rgb();
    if (CountPixels(expected, background, box) == box.width() * box.height())
      return ::testing::AssertionFailure() << "nothing drawn for " << text.toStdString();
    if (picture.copy(box) != expected.copy(box))
      return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" not at " << left << ","
                                           << top;
    return ::testing::AssertionSuccess();
  }

  // The labels of the left and right scales and of the percentages.
  void ExpectScaleLabels(const QImage& picture, const std::vector<const char*>& rates,
                         const std::vector<const char*>& ms) {
    const PlotArea plot = chart_.plot();
    const int h = plot.top;
    const int lines = static_cast<int>(rates.size()) * 2;
    for (int j = 0; j < lines; j += 2) {
      const int y = static_cast<int>(static_cast<double>(plot.height) * j / lines + plot.top);
      EXPECT_TRUE(ShowsLabel(picture, QString::fromUtf8(rates[j / 2]), plot.left - 5, y - h / 2,
                             Align::Right));
      EXPECT_TRUE(ShowsLabel(picture, QString::fromUtf8(ms[j / 2]), plot.left + plot.width + 5,
                             y - h / 2, Align::Left));
    }
    for (int k = 0; k <= 20; k += 2) {
      const QString label = QString::number(5 * k) + (k == 20 ? QStringLiteral("%") : QString());
      // The frame and the grid's ticks cover the top two rows of these labels.
      EXPECT_TRUE(ShowsLabel(picture, label, plot.left + k * plot.width / 20, plot.top + plot.height,
                             Align::Centre, 2));
    }
  }

  CSpeedGraph chart_;
};

TEST_F(SpeedGraphTest, BeforeAnyRunTheScaleHolds20000KBps) {
  EXPECT_EQ(25600, chart_.scaleMaxKBps());
  EXPECT_EQ(50, chart_.scaleMaxMs());
  const QImage picture = Picture();
  ExpectScaleLabels(picture, {"25", "20", "15", "10", "5"}, {"50", "40", "30", "20", "10"});
  const PlotArea plot = chart_.plot();
  const int right = plot.left + plot.width;
  const int bottom = plot.top + plot.height;
  // Two-digit scales keep the template's inset of "9999" on both sides.
  const int inset = QFontMetrics(chart_.labelFont()).horizontalAdvance(QStringLiteral("9999"));
  EXPECT_EQ(inset, plot.left);
  EXPECT_EQ(kChartSize.width() - inset, right);
  // The frame covers the bottom two rows of the unit labels.
  EXPECT_TRUE(ShowsLabel(picture, QStringLiteral("MB/秒"), plot.left, 0, Align::Left, 0, 2));
  EXPECT_TRUE(ShowsLabel(picture, QStringLiteral("ms"), right, 0, Align::Right, 0, 2));

  // The plot shades from black to RGB(63, 63, 63) inside a 2-pixel black frame.
  const int x = plot.left + plot.width / 40;
  EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(x, plot.top + 1));
  EXPECT_EQ(qRgb(63, 63, 63), picture.pixel(x, bottom - 1));
  for (int y : {plot.top - 2, plot.top - 1, bottom, bottom + 1})
    EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(x, y)) << y;
  EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(plot.left - 2, plot.top + 5));
  EXPECT_EQ(qRgb(0, 0, 0), picture.pixel(right + 1, plot.top + 5));
  // Major and minor grid lines.
  EXPECT_EQ(qRgb(112, 112, 112), picture.pixel(plot.left + 2 * plot.width / 20, plot.top + 7));
  EXPECT_EQ(qRgb(64, 64, 64), picture.pixel(plot.left + plot.width / 20, plot.top + 7));
  EXPECT_EQ(qRgb(112, 112, 112), picture.pixel(x, plot.top));
  EXPECT_EQ(qRgb(64, 64, 64), picture.pixel(x, plot.top + plot.height / 10));

  EXPECT_TRUE(test::SaveScreenshot(picture, QStringLiteral("speed_graph_initial")));
}

TEST_F(SpeedGraphTest, FirstSampleRescalesAndTheFirstSegmentJoinsSamples0And1) {
  // The page's order at a first sample of 58,000 KB/s: scale, redraw, point.
  chart_.dataMaxKBps = 58000;
  chart_.replay = true;
  chart_.Redraw();
  chart_.AddRatePoint(0, 58000);
  EXPECT_EQ(61440, chart_.scaleMaxKBps());
  EXPECT_EQ(60, chart_.scaleMaxMs());
  QImage picture = Picture();
  ExpectScaleLabels(picture, {"60", "50", "40", "30", "20", "10"}, {"60", "50", "40", "30", "20", "10"});
  const QRgb read = ToQColor(kReadColor).rgb();
  EXPECT_EQ(0, CountPixels(picture, read)) << "no segment ends at sample 0";

  chart_.AddRatePoint(1, 30000);
  picture = Picture();
  const PlotArea plot = chart_.plot();
  const ChartPoint p0 = RatePoint(plot, 61440, 0, 58000);
  const ChartPoint p1 = RatePoint(plot, 61440, 1, 30000);
  EXPECT_EQ(plot.left, p0.x);
  EXPECT_EQ(read, picture.pixel(p0.x, p0.y));
  EXPECT_EQ(read, picture.pixel(p1.x, p1.y));
  const int segment = CountPixels(picture, read);
  EXPECT_GE(segment, p1.y - p0.y);
  EXPECT_EQ(segment, CountPixels(picture, read, QRect(QPoint(p0.x, p0.y), QPoint(p1.x, p1.y))));
  EXPECT_TRUE(test::SaveScreenshot(picture, QStringLiteral("speed_graph_first_segment")));

  // A full draw replays the samples handed to the chart.
  chart_.Redraw();
  EXPECT_EQ(picture, Picture());
  // Only when asked to.
  chart_.replay = false;
  chart_.Redraw();
  EXPECT_EQ(0, CountPixels(Picture(), read));
}

// Rates of 1,000 MB/s and more have labels wider than "9999" and its gap:
// the plot moves right until the widest stands whole inside the chart.
TEST_F(SpeedGraphTest, WideRateLabelsStandWholeInsideTheChart) {
  const struct {
    int32_t dataMaxKBps;
    int64_t scaleMaxKBps;
    std::vector<const char*> rates;
    const char* screenshot;
  } cases[] = {
      {1000000, 1536000, {"1500", "1000", "500"}, "speed_graph_1500"},
      {10000000, 15360000, {"15000", "10000", "5000"}, "speed_graph_15000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rates.front());
    chart_.dataMaxKBps = c.dataMaxKBps;
    chart_.Redraw();
    ASSERT_EQ(c.scaleMaxKBps, chart_.scaleMaxKBps());
    const QImage picture = Picture();
    ExpectScaleLabels(picture, c.rates, {"45", "30", "15"});
    const QFontMetrics metrics(chart_.labelFont());
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8(c.rates.front())) + 5, chart_.plot().left);
    EXPECT_TRUE(test::SaveScreenshot(picture, QString::fromLatin1(c.screenshot)));
  }
}

TEST_F(SpeedGraphTest, SlowAccessesLandAboveThePlot) {
  const QRgb dot = qRgb(255, 255, 0);
  chart_.AddAccessPoint(500, 25);
  const PlotArea tall = chart_.plot();
  const ChartPoint inside = AccessPoint(tall, 50, 500, 25);
  QImage picture = Picture();
  EXPECT_EQ(dot, picture.pixel(inside.x, inside.y));
  EXPECT_EQ(tall.top + tall.height / 2, inside.y);
  // 70 ms on the 50 ms scale: 40 % of the plot's height above its top,
  // outside this chart, so nothing is drawn.
  chart_.AddAccessPoint(600, 70);
  EXPECT_LT(AccessPoint(tall, 50, 600, 70).y, 0);
  EXPECT_EQ(1, CountPixels(Picture(), dot));

  // On a plot 20 pixels high the same access lands 8 pixels above the plot,
  // in the chart's top margin.
  chart_.resize(kChartSize.width(), 2 * tall.top + 20);
  chart_.Redraw();
  const PlotArea low = chart_.plot();
  ASSERT_EQ(20, low.height);
  chart_.AddAccessPoint(600, 70);
  const ChartPoint above = AccessPoint(low, 50, 600, 70);
  EXPECT_EQ(low.top - 8, above.y);
  picture = Picture();
  EXPECT_EQ(dot, picture.pixel(above.x, above.y));
  EXPECT_EQ(1, CountPixels(picture, dot));
}

TEST(FillGradient, BlendsRowsOrColumnsWithIntegerSteps) {
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    FillGradient(painter, QRect(0, 0, 5, 4), Rgb(240, 240, 240), Rgb(208, 208, 208), kGradientRows);
  }
  for (int y = 0; y < 4; ++y) {
    const int g = 240 - y * 32 / 4;
    for (int x = 0; x < 5; ++x) EXPECT_EQ(qRgb(g, g, g), image.pixel(x, y)) << x << "," << y;
  }
  {
    QPainter painter(&image);
    FillGradient(painter, QRect(0, 1, 5, 2), Rgb(0, 0, 0), Rgb(255, 0, 100), kGradientColumns);
    FillGradient(painter, QRect(0, 0, 5, 0), Rgb(1, 2, 3), Rgb(1, 2, 3), kGradientRows);
  }
  const int reds[] = {0, 51, 102, 153, 204};
  const int blues[] = {0, 20, 40, 60, 80};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(qRgb(240, 240, 240), image.pixel(x, 0));
    EXPECT_EQ(qRgb(reds[x], 0, blues[x]), image.pixel(x, 1));
    EXPECT_EQ(qRgb(reds[x], 0, blues[x]), image.pixel(x, 2));
    EXPECT_EQ(qRgb(216, 216, 216), image.pixel(x, 3));
  }
}

}  // namespace
}  // namespace kvx
