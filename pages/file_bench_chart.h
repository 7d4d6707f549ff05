// The File Benchmark page's chart: a write and a read bar for each of the
// fifteen transfer sizes against a scale in MB/s, with a legend.
#pragma once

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

  // The run record whose results the bars show.
  void SetJob(const FileBenchJob* job) { job_ = job; }

  // Draws the bar of size k (0 to 14) of one series; nothing for no result.
  void DrawBar(int k, FileSeries series);

  // Whether a full draw also draws the results' bars.
  bool barsDrawn = false;
  // The largest result the scale must hold; the page raises it.
  int64_t dataMaxKBps = 20000;

  // What the last full draw computed.
  int64_t scaleMaxKBps() const { return scale_.scaleMaxKBps; }
  PlotArea plot() const { return plot_; }

 protected:
  // At the scale of dataMaxKBps: background, frame, grid, labels, legend.
  void DrawChart(QPainter& painter) override;
  // With barsDrawn, every result.
  void DrawStoredPoints() override;

 private:
  void DrawGrid(QPainter& painter, int labelHeight);
  void DrawLegend(QPainter& painter, int labelWidth, int labelHeight);

  const FileBenchJob* job_ = nullptr;
  RateScale scale_;
  PlotArea plot_;
};

}  // namespace kvx
