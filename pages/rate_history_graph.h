// The Disk Monitor's chart: the last read and write rates, one column a
// second with the newest at the right, on a logarithmic KB/s scale.
#pragma once

#include <QRect>

#include "jobs/disk_monitor.h"
#include "pages/chart_widget.h"

namespace kvx {

struct AppSettings;

class CRateHistoryGraph : public CChartWidget {
  Q_OBJECT

 public:
  explicit CRateHistoryGraph(QWidget* parent = nullptr);

  // The colours' settings and the samples to draw; the chart draws from
  // then on. Both outlive the chart's use of them.
  void SetSources(const AppSettings* settings, const IoHistory* history);
  // Drops the backing image, so that the next drawing makes one of the new size.
  void DiscardPicture() { picture_ = QImage(); }

  bool drawing() const { return enabled_; }
  // The plot rectangle of the last drawing, in the chart's coordinates.
  QRect plot() const { return plot_; }

 protected:
  bool CanDraw() const override { return enabled_; }
  void DrawChart(QPainter& painter) override;

 private:
  void DrawGrid(QPainter& painter, int textHeight);
  void DrawSamples(QPainter& painter);

  bool enabled_ = false;
  const AppSettings* settings_ = nullptr;
  const IoHistory* history_ = nullptr;
  QRect plot_;
};

}  // namespace kvx
