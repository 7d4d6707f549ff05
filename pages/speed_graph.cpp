#include "pages/speed_graph.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kVerticalLines = 20;  // 5 % of the disk each
constexpr int kLabelGap = 5;
const QColor kMajorColor(112, 112, 112);
const QColor kMinorColor(64, 64, 64);
const QColor kLabelColor(0, 0, 0);
const QColor kCeilingColor(255, 64, 64);

enum class Align { Left, Centre, Right };

// A label whose top edge is at top, placed by its left edge, centre or
// right edge at x.
void DrawLabel(QPainter& painter, const QString& text, int x, int top, Align align) {
  const QFontMetrics metrics = painter.fontMetrics();
  const int width = metrics.horizontalAdvance(text);
  const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  painter.drawText(left, top + metrics.ascent(), text);
}

// A side's inset: the template's width of "9999", or more where the side's
// widest label and its gap need it, so that "1500" is not cut at the edge.
int LabelInset(const QFontMetrics& metrics, const std::vector<std::string>& labels) {
  int inset = metrics.horizontalAdvance(QStringLiteral("9999"));
  for (const std::string& label : labels)
    inset = std::max(inset, metrics.horizontalAdvance(QString::fromStdString(label)) + kLabelGap);
  return inset;
}

// Lines run from the first pixel up to, not including, the last, so the
// grid meets the frame as the template chart does.
void HorizontalLine(QPainter& painter, int x0, int x1, int y, const QColor& color) {
  painter.fillRect(x0, y, x1 - x0, 1, color);
}
void VerticalLine(QPainter& painter, int x, int y0, int y1, const QColor& color) {
  painter.fillRect(x, y0, 1, y1 - y0, color);
}

}  // namespace

CSpeedGraph::CSpeedGraph(QWidget* parent) : CChartWidget(parent) {}

void CSpeedGraph::AddRatePoint(int index, int32_t rateKBps) {
  if (replay && index >= 0) {
    rates_.resize(std::max(rates_.size(), static_cast<size_t>(index) + 1));
    rates_[index] = rateKBps;
  }
  DrawRatePoint(index, rateKBps);
}

void CSpeedGraph::AddAccessPoint(int32_t seekSpan, double ms) {
  if (replay) dots_.emplace_back(seekSpan, ms);
  DrawAccessPoint(seekSpan, ms);
}

void CSpeedGraph::ClearPoints() {
  rates_.clear();
  dots_.clear();
}

void CSpeedGraph::DrawRatePoint(int index, int32_t rateKBps) {
  EnsurePicture();
  if (picture_.isNull()) return;
  const ChartPoint point = RatePoint(plot_, scale_.rate.scaleMaxKBps, index, rateKBps);
  if (index > 0) {
    QPainter painter(&picture_);
    painter.setPen(QPen(ToQColor(curveColor), 1));
    painter.drawLine(lastX_, lastY_, point.x, point.y);
  }
  if (ceilingKBps > 0 && rateKBps > ceilingKBps) {
    QPainter painter(&picture_);
    painter.setPen(QPen(kCeilingColor, 1));
    painter.drawRect(point.x - 2, point.y - 2, 4, 4);
  }
  lastX_ = point.x;
  lastY_ = point.y;
  update();
}

void CSpeedGraph::DrawAccessPoint(int32_t seekSpan, double ms) {
  EnsurePicture();
  if (picture_.isNull()) return;
  const ChartPoint point = AccessPoint(plot_, scale_.scaleMaxMs, seekSpan, ms);
  // A dot outside the picture is not drawn at all.
  if (picture_.rect().contains(point.x, point.y))
    picture_.setPixel(point.x, point.y, ToQColor(dotColor).rgb());
  update();
}

void CSpeedGraph::DrawChart(QPainter& painter) {
  painter.setPen(kLabelColor);
  const QFontMetrics metrics = painter.fontMetrics();
  const int textHeight = metrics.height();
  scale_ = ComputeSpeedScale(dataMaxKBps, msPreferred);
  const std::vector<std::string> rateLabels = RateLabels(scale_.rate);
  const std::vector<std::string> msLabels = MsLabels(scale_);
  const int leftInset = LabelInset(metrics, rateLabels);
  const int rightInset = LabelInset(metrics, msLabels);
  plot_ = PlotArea{leftInset, textHeight, width() - leftInset - rightInset,
                   height() - 2 * textHeight};

  DrawPlotBackground(painter, plot_);
  const int right = plot_.left + plot_.width;

  DrawGrid(painter, textHeight, rateLabels, msLabels);
  if (showRates)
    DrawLabel(painter, tr("MB/秒"), plot_.left, plot_.top - textHeight, Align::Left);
  DrawLabel(painter, QStringLiteral("ms"), right, plot_.top - textHeight, Align::Right);
  DrawCeiling(painter);
}

void CSpeedGraph::DrawCeiling(QPainter& painter) {
  const int64_t top = scale_.rate.scaleMaxKBps;
  if (!showRates || ceilingKBps <= 0 || top <= 0 || ceilingKBps > top) return;
  const int y = plot_.top + static_cast<int>((top - ceilingKBps) * plot_.height / top);
  painter.save();
  painter.setPen(QPen(kCeilingColor, 1, Qt::DashLine));
  painter.drawLine(plot_.left, y, plot_.left + plot_.width - 1, y);
  painter.setPen(kCeilingColor);
  DrawLabel(painter, QStringLiteral("链路上限"), plot_.left + plot_.width - 2,
            y - painter.fontMetrics().height(), Align::Right);
  painter.restore();
}

void CSpeedGraph::DrawStoredPoints() {
  if (!replay) return;
  for (size_t i = 0; i < rates_.size(); ++i) DrawRatePoint(static_cast<int>(i), rates_[i]);
  for (const auto& [span, ms] : dots_) DrawAccessPoint(span, ms);
}

void CSpeedGraph::DrawGrid(QPainter& painter, int textHeight,
                           const std::vector<std::string>& rateLabels,
                           const std::vector<std::string>& msLabels) {
  const int right = plot_.left + plot_.width;
  const int bottom = plot_.top + plot_.height;

  for (int k = 0; k <= kVerticalLines; ++k) {
    const int x = plot_.left + k * plot_.width / kVerticalLines;
    if (k % 2 == 1) {
      VerticalLine(painter, x, plot_.top, bottom + 1, kMinorColor);
      continue;
    }
    QString label = QString::number(5 * k);
    if (k == kVerticalLines) label += QLatin1Char('%');
    DrawLabel(painter, label, x, bottom, Align::Centre);
    VerticalLine(painter, x, plot_.top, bottom + 2, kMajorColor);
  }

  const int lines = scale_.rate.gridLines;
  for (int j = 0; j < lines; ++j) {
    const int y = static_cast<int>(static_cast<double>(plot_.height) * j / lines + plot_.top);
    const int odd = j % 2;
    if (!odd) {
      const int top = y - textHeight / 2;
      if (showRates)
        DrawLabel(painter, QString::fromStdString(rateLabels[j / 2]), plot_.left - kLabelGap, top,
                  Align::Right);
      DrawLabel(painter, QString::fromStdString(msLabels[j / 2]), right + kLabelGap, top,
                Align::Left);
    }
    HorizontalLine(painter, plot_.left - 2 + odd, right + 3 - odd, y, odd ? kMinorColor : kMajorColor);
  }
}

}  // namespace kvx
