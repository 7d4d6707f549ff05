#include "pages/history_chart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kLabelGap = 5;
constexpr int kTickLength = 3;
const QColor kMajorColor(112, 112, 112);
const QColor kLabelColor(0, 0, 0);
const QColor kNoDataColor(160, 160, 160);

}  // namespace

CHistoryChart::CHistoryChart(QWidget* parent) : CChartWidget(parent) {}

void CHistoryChart::Show(HistoryChart chart, ColorRef color, const QString& caption) {
  chart_ = std::move(chart);
  color_ = color;
  caption_ = caption;
  Redraw();
}

void CHistoryChart::DrawChart(QPainter& painter) {
  painter.setPen(kLabelColor);
  const QFontMetrics metrics = painter.fontMetrics();
  const int textHeight = metrics.height();
  // A first pass for the label widths, then the axes for the plot that is left.
  axes_ = AxesOf(chart_, 2, std::max(2, (height() - 3 * textHeight) / (textHeight + 4)));
  int leftInset = metrics.horizontalAdvance(QStringLiteral("99"));
  for (const AxisTick& tick : axes_.yTicks)
    leftInset = std::max(leftInset, metrics.horizontalAdvance(QString::fromStdString(tick.label)));
  leftInset += kLabelGap + kTickLength;
  const int widestX = metrics.horizontalAdvance(
      QString::fromLatin1(chart_.axis == HistoryAxis::kTime ? "00:00" : "100%"));
  const int rightInset = widestX / 2 + 2;
  plot_ = PlotArea{leftInset, textHeight + 4, width() - leftInset - rightInset,
                   height() - 2 * textHeight - 6};
  if (plot_.width <= 0 || plot_.height <= 0) return;
  axes_ = AxesOf(chart_, std::max(2, plot_.width / (widestX + 2 * kLabelGap)),
                 std::max(2, plot_.height / (textHeight + 4)));

  painter.drawText(2, metrics.ascent() + 1, caption_);
  DrawPlotBackground(painter, plot_);
  DrawAxes(painter);
  if (chart_.lines.empty()) {
    painter.setPen(kNoDataColor);
    painter.drawText(QRect(plot_.left, plot_.top, plot_.width, plot_.height), Qt::AlignCenter,
                     tr("无数据"));
    return;
  }
  painter.setClipRect(plot_.left, plot_.top, plot_.width, plot_.height);
  DrawLines(painter);
  painter.setClipping(false);
}

void CHistoryChart::DrawAxes(QPainter& painter) {
  const QFontMetrics metrics = painter.fontMetrics();
  const int bottom = plot_.top + plot_.height;
  painter.setPen(kLabelColor);
  for (const AxisTick& tick : axes_.yTicks) {
    const int y = HistoryPoint(plot_, axes_, axes_.xLow, tick.at).y;
    const QString label = QString::fromStdString(tick.label);
    painter.drawText(plot_.left - kLabelGap - kTickLength - metrics.horizontalAdvance(label),
                     y - metrics.height() / 2 + metrics.ascent(), label);
    painter.fillRect(plot_.left - 2 - kTickLength, y, kTickLength, 1, kLabelColor);
    if (y > plot_.top && y < bottom - 1) painter.fillRect(plot_.left, y, plot_.width, 1, kMajorColor);
  }
  for (const AxisTick& tick : axes_.xTicks) {
    const int x = HistoryPoint(plot_, axes_, tick.at, axes_.yLow).x;
    const QString label = QString::fromStdString(tick.label);
    painter.drawText(x - metrics.horizontalAdvance(label) / 2, bottom + 2 + kTickLength + metrics.ascent(), label);
    painter.fillRect(x, bottom + 2, 1, kTickLength, kLabelColor);
    if (x > plot_.left && x < plot_.left + plot_.width - 1)
      painter.fillRect(x, plot_.top, 1, plot_.height, kMajorColor);
  }
}

void CHistoryChart::DrawLines(QPainter& painter) {
  for (const HistoryLine& line : chart_.lines) {
    QColor color = ToQColor(color_);
    color.setAlpha(line.alpha);
    QPolygon polygon;
    for (const auto& [x, y] : line.points) {
      const ChartPoint p = HistoryPoint(plot_, axes_, x, y);
      polygon << QPoint(p.x, p.y);
    }
    // A lone reading is a 3-pixel square, which a line of one point would not show.
    if (polygon.size() == 1) {
      painter.fillRect(polygon[0].x() - 1, polygon[0].y() - 1, 3, 3, color);
      continue;
    }
    painter.setPen(QPen(color, 1));
    painter.drawPolyline(polygon);
  }
}

}  // namespace kvx
