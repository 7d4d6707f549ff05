// The AAM page's sweep chart: the average access time of each level the
// sweep measured, from 128 on the left to 254 on the right.
#pragma once

#include <vector>

#include "jobs/aam_texts.h"
#include "jobs/chart_scale.h"
#include "pages/chart_widget.h"

namespace kvx {

class CAamSweepChart : public CChartWidget {
  Q_OBJECT

 public:
  explicit CAamSweepChart(QWidget* parent = nullptr);

  // Draws the chart afresh for these points and shows it.
  void SetPoints(const std::vector<AamSweepPoint>& points);

  // What the last draw computed.
  int scaleMaxMs() const { return scaleMaxMs_; }
  PlotArea plot() const { return plot_; }

 protected:
  void DrawChart(QPainter& painter) override;

 private:
  std::vector<AamSweepPoint> points_;
  PlotArea plot_;
  int scaleMaxMs_ = 0;
};

}  // namespace kvx
