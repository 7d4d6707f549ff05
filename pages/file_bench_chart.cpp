#include "pages/file_bench_chart.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/fill_gradient.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kLabelGap = 5;
constexpr int kColumnTick = 6;
constexpr int kLegendBoxWidth = 8;
const QColor kMajorColor(0x70, 0x70, 0x70);
const QColor kMinorColor(0x40, 0x40, 0x40);
const QColor kLabelColor(0, 0, 0);

struct SeriesColors {
  ColorRef dark;
  ColorRef light;
};
// COLORREF values: write orange, read blue.
constexpr SeriesColors kWriteColors{0x004080, 0x0080FF};
constexpr SeriesColors kReadColors{0x806000, 0xFFC000};

const SeriesColors& ColorsOf(FileSeries series) {
  return series == FileSeries::kWrite ? kWriteColors : kReadColors;
}

enum class Align { Left, Centre, Right };

// A label whose top edge is at top, placed by its left edge, centre or
// right edge at x.
void DrawLabel(QPainter& painter, const QString& text, int x, int top, Align align) {
  const QFontMetrics metrics = painter.fontMetrics();
  const int width = metrics.horizontalAdvance(text);
  const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  painter.drawText(left, top + metrics.ascent(), text);
}

// Lines from the first pixel up to, not including, the last.
void HorizontalLine(QPainter& painter, int x0, int x1, int y, const QColor& color) {
  painter.fillRect(x0, y, x1 - x0, 1, color);
}
void VerticalLine(QPainter& painter, int x, int y0, int y1, const QColor& color) {
  painter.fillRect(x, y0, 1, y1 - y0, color);
}

// A bar or legend box: a gradient from the dark colour at the top to the
// light one at the bottom, lit from the top left.
void DrawBox(QPainter& painter, const PixelBox& box, const SeriesColors& colors) {
  if (box.right < box.left || box.bottom < box.top) return;
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  FillGradient(painter, QRect(box.left, box.top, width, height), colors.dark, colors.light, kGradientRows);
  const QColor light = ToQColor(colors.light);
  const QColor dark = ToQColor(colors.dark);
  painter.fillRect(box.left, box.top, 1, height, light);
  painter.fillRect(box.left, box.top, width, 1, light);
  painter.fillRect(box.right, box.top, 1, height, dark);
  painter.fillRect(box.left, box.bottom, width, 1, dark);
}

}  // namespace

CFileBenchChart::CFileBenchChart(QWidget* parent) : CChartWidget(parent) {}

void CFileBenchChart::ShowResult(int k, FileSeries series, int64_t kbps) {
  if (k < 0 || k >= kFileBenchSizes) return;
  (series == FileSeries::kWrite ? writeKBps_ : readKBps_)[k] = kbps;
  if (kbps > dataMaxKBps) {
    dataMaxKBps = kbps;
    Redraw();
  } else {
    DrawBar(k, series);
  }
}

void CFileBenchChart::ClearResults() {
  writeKBps_.fill(0);
  readKBps_.fill(0);
}

void CFileBenchChart::DrawBar(int k, FileSeries series) {
  if (!EnsurePicture()) return;
  const int64_t kbps = (series == FileSeries::kWrite ? writeKBps_ : readKBps_)[k];
  if (kbps <= 0) return;
  QPainter painter(&picture_);
  DrawBox(painter, FileChartBar(plot_, scale_.scaleMaxKBps, k, series, kbps), ColorsOf(series));
  update();
}

void CFileBenchChart::DrawChart(QPainter& painter) {
  painter.setPen(kLabelColor);
  const QFontMetrics metrics = painter.fontMetrics();
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("8192"));
  const int labelHeight = metrics.height();
  scale_ = ComputeFileChartScale(dataMaxKBps);
  plot_ = FileChartPlot(width(), height(), labelWidth, labelHeight);
  // Scales of several GB/s have labels wider than "8192": the plot makes room.
  int leftInset = plot_.left;
  for (const std::string& label : RateLabels(scale_))
    leftInset = std::max(leftInset, metrics.horizontalAdvance(QString::fromStdString(label)) + kLabelGap);
  plot_.width -= leftInset - plot_.left;
  plot_.left = leftInset;

  DrawPlotBackground(painter, plot_);

  DrawGrid(painter, labelHeight);
  DrawLegend(painter, labelWidth, labelHeight);
}

void CFileBenchChart::DrawStoredPoints() {
  for (int k = 0; k < kFileBenchSizes; ++k) {
    DrawBar(k, FileSeries::kWrite);
    DrawBar(k, FileSeries::kRead);
  }
}

void CFileBenchChart::DrawGrid(QPainter& painter, int labelHeight) {
  const int right = plot_.left + plot_.width;
  const int bottom = plot_.top + plot_.height;
  const std::vector<std::string> labels = RateLabels(scale_);
  const int lines = scale_.gridLines;
  for (int i = 0; i < lines; ++i) {
    const int y = FileChartGridY(plot_, i, lines);
    if (i % 2 == 0) {
      DrawLabel(painter, QString::fromStdString(labels[i / 2]), plot_.left - kLabelGap,
                y - labelHeight / 2, Align::Right);
      HorizontalLine(painter, plot_.left - 2, right + 3, y, kMajorColor);
    } else {
      HorizontalLine(painter, plot_.left - 1, right + 2, y, kMinorColor);
    }
  }
  for (int k = 0; k < kFileChartColumns; ++k) {
    const int centre = FileChartColumnCentre(plot_, k);
    VerticalLine(painter, centre, plot_.top, bottom + kColumnTick, kMajorColor);
    DrawLabel(painter, QString::fromStdString(FileChartColumnLabel(k)), centre, bottom + kLabelGap,
              Align::Centre);
  }
}

void CFileBenchChart::DrawLegend(QPainter& painter, int labelWidth, int labelHeight) {
  const int right = plot_.left + plot_.width;
  const int textTop = plot_.top - labelHeight - 2;
  DrawLabel(painter, tr("MB/秒"), plot_.left, textTop, Align::Left);
  const int boxTop = plot_.top - labelHeight + 1;
  const int boxBottom = plot_.top - 5;
  const int writeLeft = right - 3 * labelWidth / 2;
  DrawBox(painter, {writeLeft, boxTop, writeLeft + kLegendBoxWidth, boxBottom}, kWriteColors);
  DrawLabel(painter, tr("写入"), right - labelWidth, textTop, Align::Left);
  const int readLeft = writeLeft - 2 * labelWidth;
  DrawBox(painter, {readLeft, boxTop, readLeft + kLegendBoxWidth, boxBottom}, kReadColors);
  DrawLabel(painter, tr("读取"), right - 3 * labelWidth, textTop, Align::Left);
}

}  // namespace kvx
