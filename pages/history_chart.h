// The History tab's charts: lines over time or over the disk's positions
// on the plot background, grid and label font of the other charts.
#pragma once

#include <QString>

#include "jobs/history_view.h"
#include "pages/chart_widget.h"
#include "ui/colorref.h"

namespace kvx {

class CHistoryChart : public CChartWidget {
  Q_OBJECT

 public:
  explicit CHistoryChart(QWidget* parent = nullptr);

  // The lines to draw in colour (each at its own opacity) under caption,
  // drawn at once.
  void Show(HistoryChart chart, ColorRef color, const QString& caption);

  const HistoryChart& chart() const { return chart_; }
  ColorRef color() const { return color_; }
  // What the last drawing computed.
  const ChartAxes& axes() const { return axes_; }
  PlotArea plot() const { return plot_; }

 protected:
  void DrawChart(QPainter& painter) override;

 private:
  void DrawAxes(QPainter& painter);
  void DrawLines(QPainter& painter);

  HistoryChart chart_;
  ColorRef color_ = 0;
  QString caption_;
  ChartAxes axes_;
  PlotArea plot_;
};

}  // namespace kvx
