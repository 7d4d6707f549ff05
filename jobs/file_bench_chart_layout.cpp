#include "jobs/file_bench_chart_layout.h"

#include <algorithm>

#include "jobs/file_bench_engine.h"
#include "text/number_text.h"

namespace kvx {

namespace {

constexpr int kBarWidth = 8;  // from the left edge to the right edge
constexpr int kReadBarShift = 9;
// The legend's texts stand 2 pixels above one text height over the plot,
// the size labels 5 pixels under it: the insets keep both inside the chart.
constexpr int kLegendRise = 2;
constexpr int kColumnLabelGap = 5;

}  // namespace

PlotArea FileChartPlot(int clientWidth, int clientHeight, int labelWidth, int labelHeight) {
  const int top = labelHeight + kLegendRise;
  const int right = clientWidth - labelWidth / 2;
  const int bottom = clientHeight - labelHeight - kColumnLabelGap;
  return PlotArea{labelWidth, top, right - labelWidth, bottom - top};
}

int FileChartGridY(const PlotArea& plot, int line, int lines) {
  return plot.top + static_cast<int>(int64_t{plot.height} * line / lines);
}

int FileChartColumnCentre(const PlotArea& plot, int k) {
  return plot.left + plot.width * k / kFileChartColumns + plot.width / kFileChartColumns / 2;
}

std::string FileChartColumnLabel(int k) {
  return k == 0 ? FixedText(0.5, 1) : FixedText(static_cast<double>(FileBenchTransferBytes(k) / 1024), 0);
}

PixelBox FileChartBar(const PlotArea& plot, int64_t scaleMaxKBps, int k, FileSeries series,
                      int64_t kbps) {
  const int bottom = plot.top + plot.height - 1;
  int left = plot.left + plot.width * k / kFileChartColumns + plot.width / (2 * kFileChartColumns);
  if (series == FileSeries::kRead) left -= kReadBarShift;
  const int64_t above = std::max<int64_t>(scaleMaxKBps - kbps, 0);
  const int top = plot.top + static_cast<int>(above * plot.height / std::max<int64_t>(scaleMaxKBps, 1));
  return PixelBox{left, std::min(top, bottom), left + kBarWidth, bottom};
}

}  // namespace kvx
