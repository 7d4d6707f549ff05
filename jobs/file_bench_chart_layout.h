// Where the file benchmark chart puts its grid, columns and bars: pure
// arithmetic over the plot rectangle and the scale.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/chart_scale.h"

namespace kvx {

constexpr int kFileChartColumns = 15;

enum class FileSeries { kWrite, kRead };

// A box by its inclusive corner pixels.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

// The plot inside a chart of clientWidth × clientHeight, inset by the
// width and height of the label text "8192", with room for the legend
// above and the size labels below.
PlotArea FileChartPlot(int clientWidth, int clientHeight, int labelWidth, int labelHeight);
// The y of horizontal grid line i of lines, from the top down.
int FileChartGridY(const PlotArea& plot, int line, int lines);
// The x of the centre of column k (0 to 14).
int FileChartColumnCentre(const PlotArea& plot, int k);
// The label under column k: "0.5", "1", "2" … "8192" (KB).
std::string FileChartColumnLabel(int k);
// The bar of a result of kbps for column k: 9 pixels wide, the read bar
// just left of the write bar, from the value's height down to the plot's
// last row; its top is clamped to the plot.
PixelBox FileChartBar(const PlotArea& plot, int64_t scaleMaxKBps, int k, FileSeries series,
                      int64_t kbps);

}  // namespace kvx
