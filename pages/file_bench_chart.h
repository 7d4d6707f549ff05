// The File Benchmark page's chart: a write and a read bar for each of the
// fifteen transfer sizes against a scale in MB/s, with a legend.
#pragma once

#include <array>
#include <cstdint>

#include "jobs/chart_scale.h"
#include "jobs/file_bench_chart_layout.h"
#include "jobs/file_bench_engine.h"
#include "pages/chart_widget.h"

namespace kvx {

class CFileBenchChart : public CChartWidget {
  Q_OBJECT

 public:
  explicit CFileBenchChart(QWidget* parent = nullptr);

  // Keeps the result of size k (0 to 14) of one series and draws its bar;
  // a new maximum redraws every bar at the new scale. The chart holds its
  // own copy: it redraws on a resize while the worker writes later results.
  void ShowResult(int k, FileSeries series, int64_t kbps);
  // Forgets every result; the next draw shows the empty chart.
  void ClearResults();

  // The largest result the scale must hold.
  int64_t dataMaxKBps = 20000;

  // What the last full draw computed.
  int64_t scaleMaxKBps() const { return scale_.scaleMaxKBps; }
  PlotArea plot() const { return plot_; }

 protected:
  // At the scale of dataMaxKBps: background, frame, grid, labels, legend.
  void DrawChart(QPainter& painter) override;
  // Every result kept.
  void DrawStoredPoints() override;

 private:
  // The bar of size k of one series; nothing for no result.
  void DrawBar(int k, FileSeries series);
  void DrawGrid(QPainter& painter, int labelHeight);
  void DrawLegend(QPainter& painter, int labelWidth, int labelHeight);

  std::array<int64_t, kFileBenchSizes> writeKBps_{};  // 0 = none
  std::array<int64_t, kFileBenchSizes> readKBps_{};
  RateScale scale_;
  PlotArea plot_;
};

}  // namespace kvx
