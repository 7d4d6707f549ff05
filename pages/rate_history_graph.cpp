#include "pages/rate_history_graph.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/app_settings.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kSecondsPerTimeLabel = 30;
constexpr int kLabelGap = 5;
const QColor kPlotColor(0, 0, 0);
const QColor kMajorColor(112, 112, 112);
const QColor kMinorColor(64, 64, 64);
const QColor kTickColor(0, 0, 0);

// Row `row` counted from the plot's top, one pixel high; rows outside the
// plot are not drawn.
void Row(QPainter& painter, const QRect& plot, int row, const QColor& color) {
  if (row >= 0 && row < plot.height()) painter.fillRect(plot.left(), plot.top() + row, plot.width(), 1, color);
}

// A column of the plot from height a to height b above its bottom.
void Column(QPainter& painter, const QRect& plot, int x, int a, int b, const QColor& color) {
  if (b > a) painter.fillRect(x, plot.top() + plot.height() - b, 1, b - a, color);
}

QColor Blend(ColorRef a, ColorRef b) {
  return QColor((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2,
                (BlueOf(a) + BlueOf(b)) / 2);
}

}  // namespace

CRateHistoryGraph::CRateHistoryGraph(QWidget* parent) : CChartWidget(parent) {}

void CRateHistoryGraph::SetSources(const AppSettings* settings, const IoHistory* history) {
  settings_ = settings;
  history_ = history;
  enabled_ = settings_ && history_;
}

void CRateHistoryGraph::DrawChart(QPainter& painter) {
  painter.setPen(kTickColor);
  const QFontMetrics metrics = painter.fontMetrics();
  const int textWidth = metrics.horizontalAdvance(QStringLiteral("1000000"));
  const int textHeight = metrics.height();
  // The right edge leaves room for half of the newest time label.
  const int rightInset = metrics.horizontalAdvance(QStringLiteral("0:00")) / 2 + 2;
  plot_ = QRect(QPoint(textWidth + 10, textHeight + 2),
                QPoint(width() - rightInset - 1, height() - textHeight - 3));
  if (plot_.width() <= 0 || plot_.height() <= 0) return;

  painter.fillRect(plot_, kPlotColor);
  painter.drawText(plot_.left(), plot_.top() - textHeight - 1 + metrics.ascent(),
                   tr("KB/秒"));
  if (history_->axisShown) DrawGrid(painter, textHeight);

  const int right = plot_.left() + plot_.width();
  const int bottom = plot_.top() + plot_.height();
  for (int t = 0; t <= plot_.width() / kSecondsPerTimeLabel; ++t) {
    const int x = right - kSecondsPerTimeLabel * t;
    const QString label = QString::asprintf("%d:%02d", t / 2, kSecondsPerTimeLabel * t % 60);
    painter.drawText(x - metrics.horizontalAdvance(label) / 2, bottom + 3 + metrics.ascent(), label);
    painter.fillRect(x, bottom + 2, 1, 2, kTickColor);
  }

  painter.setClipRect(plot_);
  DrawSamples(painter);
  painter.setClipping(false);
  // A 2-pixel frame just outside the plot.
  painter.setPen(QPen(kTickColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(plot_.adjusted(-1, -1, 1, 1));
}

void CRateHistoryGraph::DrawGrid(QPainter& painter, int textHeight) {
  const int height = plot_.height();
  const int bottom = plot_.top() + height;
  for (int k = 0; k <= static_cast<int>(kLogDecades); ++k) {
    const double decade = std::pow(10.0, k);
    for (int j = 1; j <= 9; ++j) {
      const int y = LogScaleRow(height, j * decade);
      if (y < height) Row(painter, plot_, height - y, kMinorColor);
    }
    const int y = static_cast<int>(height * k / kLogDecades);
    const QString label = QString::number(static_cast<qint64>(decade));
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(plot_.left() - kLabelGap - metrics.horizontalAdvance(label),
                     bottom - textHeight / 2 - y + metrics.ascent(), label);
    painter.fillRect(plot_.left() - 4, bottom - y, 2, 1, kTickColor);
    Row(painter, plot_, height - y, kMajorColor);
  }
}

void CRateHistoryGraph::DrawSamples(QPainter& painter) {
  const QColor read = ToQColor(settings_->readColor);
  const QColor write = ToQColor(settings_->writeColor);
  const QColor both = Blend(settings_->readColor, settings_->writeColor);
  const int height = plot_.height();
  // Column n = 1 holds the newest sample at the right edge.
  for (int n = 1; n < plot_.width(); ++n) {
    const int slot = RingSlotBack(history_->ringIndex, n);
    const int64_t kr = std::max<int64_t>(0, history_->readRate[slot] >> 10);
    const int64_t kw = std::max<int64_t>(0, history_->writeRate[slot] >> 10);
    const int yr = LogScaleRow(height, static_cast<double>(kr));
    const int yw = LogScaleRow(height, static_cast<double>(kw));
    const int x = plot_.left() + plot_.width() - n;
    if (kr > 0 && kw > 0) {
      Column(painter, plot_, x, 0, std::min(yr, yw), both);
      Column(painter, plot_, x, std::min(yr, yw), std::max(yr, yw), yw > yr ? write : read);
    } else if (kr > 0) {
      Column(painter, plot_, x, 0, yr, read);
    } else if (kw > 0) {
      Column(painter, plot_, x, 0, yw, write);
    }
  }
}

}  // namespace kvx
