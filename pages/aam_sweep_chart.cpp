#include "pages/aam_sweep_chart.h"

#include <QFontMetrics>
#include <QPainter>

#include "jobs/aam_sweep_scale.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kScaleLines = 5;
constexpr int kDotRadius = 2;
const QColor kGridColor(64, 64, 64);
const QColor kLabelColor(0, 0, 0);
const QColor kCurveColor(255, 255, 0);

}  // namespace

CAamSweepChart::CAamSweepChart(QWidget* parent) : CChartWidget(parent) {}

void CAamSweepChart::SetPoints(const std::vector<AamSweepPoint>& points) {
  points_ = points;
  Redraw();
}

void CAamSweepChart::DrawChart(QPainter& painter) {
  painter.setPen(kLabelColor);
  const QFontMetrics metrics = painter.fontMetrics();
  const int textHeight = metrics.height();
  scaleMaxMs_ = AamSweepScaleMs(points_);
  const QString topLabel = QString::number(scaleMaxMs_) + QStringLiteral(" ms");
  const int inset = metrics.horizontalAdvance(topLabel) + 4;
  plot_ = PlotArea{inset, textHeight / 2 + 4, width() - inset - 6, height() - 2 * textHeight - 4};
  if (plot_.width < 2 || plot_.height < 2) return;

  const int right = plot_.left + plot_.width;
  const int bottom = plot_.top + plot_.height;
  DrawPlotBackground(painter, plot_);
  for (int i = 1; i < kScaleLines; ++i)
    painter.fillRect(plot_.left, plot_.top + i * plot_.height / kScaleLines, plot_.width, 1,
                     kGridColor);

  const int ascent = metrics.ascent();
  painter.drawText(plot_.left - inset, plot_.top - textHeight / 2 + ascent, topLabel);
  painter.drawText(plot_.left - inset, bottom - textHeight / 2 + ascent, QStringLiteral("0"));
  const QString low = QString::number(kAamLevelMin);
  const QString high = QString::number(kAamLevelMax);
  const int labelTop = bottom + 2 + ascent;
  painter.drawText(plot_.left - metrics.horizontalAdvance(low) / 2, labelTop, low);
  painter.drawText(right - metrics.horizontalAdvance(high), labelTop, high);
  const QString axis = QStringLiteral("AAM");
  painter.drawText(plot_.left + (plot_.width - metrics.horizontalAdvance(axis)) / 2, labelTop, axis);

  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kCurveColor, 1));
  painter.setBrush(kCurveColor);
  QPoint last;
  for (size_t i = 0; i < points_.size(); ++i) {
    const ChartPoint p =
        AamSweepPlotPoint(plot_, scaleMaxMs_, points_[i].level, points_[i].averageMs);
    const QPoint here(p.x, p.y);
    if (i > 0) painter.drawLine(last, here);
    painter.drawEllipse(here, kDotRadius, kDotRadius);
    last = here;
  }
}

}  // namespace kvx
