#include "pages/chart_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "ui/colorref.h"
#include "ui/fill_gradient.h"

namespace kvx {

namespace {

constexpr int kLabelPoints = 8;
constexpr ColorRef kPlotTopColor = Rgb(0, 0, 0);
constexpr ColorRef kPlotBottomColor = Rgb(64, 64, 64);
const QColor kFrameColor(0, 0, 0);

}  // namespace

CChartWidget::CChartWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  labelFont_.setFamily(QStringLiteral("Liberation Sans"));
  labelFont_.setStyleHint(QFont::SansSerif);
  // 8 points on this device, rounded as MulDiv rounds.
  labelFont_.setPixelSize((kLabelPoints * logicalDpiY() + 36) / 72);
}

void CChartWidget::Redraw() {
  Draw();
  update();
}

bool CChartWidget::EnsurePicture() {
  if (picture_.isNull() || picture_.size() != size()) Draw();
  return !picture_.isNull();
}

void CChartWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  painter.drawImage(event->rect(), picture_, event->rect());
}

void CChartWidget::resizeEvent(QResizeEvent*) { EnsurePicture(); }

void CChartWidget::Draw() {
  if (!CanDraw() || size().isEmpty()) {
    picture_ = QImage();
    return;
  }
  picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(palette().color(QPalette::Window));
  {
    QPainter painter(&picture_);
    painter.setFont(labelFont_);
    DrawChart(painter);
  }
  DrawStoredPoints();
}

void DrawPlotBackground(QPainter& painter, const PlotArea& plot) {
  FillGradient(painter, QRect(plot.left, plot.top, plot.width, plot.height), kPlotTopColor,
               kPlotBottomColor, kGradientRows);
  const int right = plot.left + plot.width;
  const int bottom = plot.top + plot.height;
  painter.fillRect(plot.left - 2, plot.top - 2, plot.width + 4, 2, kFrameColor);
  painter.fillRect(plot.left - 2, bottom, plot.width + 4, 2, kFrameColor);
  painter.fillRect(plot.left - 2, plot.top, 2, plot.height, kFrameColor);
  painter.fillRect(right, plot.top, 2, plot.height, kFrameColor);
}

}  // namespace kvx
