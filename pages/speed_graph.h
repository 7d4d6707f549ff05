// The Benchmark page's chart: the transfer-rate curve against MB/s on the
// left and the access-time dots against milliseconds on the right, over
// 0 to 100 % of the disk.
#pragma once


#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/colorref.h"
#include "jobs/chart_scale.h"
#include "pages/chart_widget.h"

namespace kvx {

class CSpeedGraph : public CChartWidget {
  Q_OBJECT

 public:
  explicit CSpeedGraph(QWidget* parent = nullptr);

  // Draws the curve segment that ends at sample index (0 to 199).
  void AddRatePoint(int index, int32_t rateKBps);
  // Draws one dot; accesses slower than the scale land above the plot or
  // outside the chart.
  void AddAccessPoint(int32_t seekSpan, double ms);
  // Forgets the samples kept for replay (a new run).
  void ClearPoints();

  // The largest rate the scale must hold; the page sets it at a new maximum.
  int32_t dataMaxKBps = 20000;
  // The preferred top of the millisecond scale.
  int32_t msPreferred = 50;
  ColorRef dotColor = Rgb(255, 255, 0);
  // The transfer-rate curve's colour: the read or the write colour of the run.
  ColorRef curveColor = 0;
  // Whether the samples handed to the chart are kept and a full draw
  // draws them again. They are the chart's own copies: the run may be
  // ahead of them while its worker runs.
  bool replay = false;
  // Whether the rate scale and its "MB/秒" label are drawn; a chart of
  // access times alone leaves them out.
  bool showRates = true;
  // The disk link's ceiling (0: none known): drawn as a line, and every
  // rate above it, which a cache served, marked.
  int32_t ceilingKBps = 0;

  // What the last full draw computed.
  int64_t scaleMaxKBps() const { return scale_.rate.scaleMaxKBps; }
  int scaleMaxMs() const { return scale_.scaleMaxMs; }
  PlotArea plot() const { return plot_; }

 protected:
  // Background, frame, grids, scales and labels.
  void DrawChart(QPainter& painter) override;
  // With replay, every stored sample.
  void DrawStoredPoints() override;

 private:
  // The grid and the scales' labels, from the top down.
  void DrawGrid(QPainter& painter, int textHeight, const std::vector<std::string>& rateLabels,
                const std::vector<std::string>& msLabels);
  void DrawRatePoint(int index, int32_t rateKBps);
  // The ceiling's dashed line and label, where it lies within the scale.
  void DrawCeiling(QPainter& painter);
  void DrawAccessPoint(int32_t seekSpan, double ms);

  std::vector<int32_t> rates_;
  std::vector<std::pair<int32_t, double>> dots_;
  SpeedScale scale_;
  PlotArea plot_;
  int lastX_ = 0;
  int lastY_ = 0;
};

}  // namespace kvx
