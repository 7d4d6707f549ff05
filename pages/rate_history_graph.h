// The Disk Monitor's chart: the last read and write rates, one column a
// second with the newest at the right, on a logarithmic KB/s scale.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "jobs/disk_monitor.h"

namespace kvx {

struct AppSettings;

class CRateHistoryGraph : public QWidget {
  Q_OBJECT

 public:
  explicit CRateHistoryGraph(QWidget* parent = nullptr);

  // The colours' settings and the samples to draw; the chart draws from
  // then on. Both outlive the chart's use of them.
  void SetSources(const AppSettings* settings, const IoHistory* history);
  // Draws the whole chart into its backing image, then shows it.
  void Redraw();
  // Drops the backing image, so that the next drawing makes one of the new size.
  void DiscardPicture() { picture_ = QImage(); }

  bool drawing() const { return enabled_; }
  // The plot rectangle of the last drawing, in the chart's coordinates.
  QRect plot() const { return plot_; }
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Draw();
  void DrawGrid(QPainter& painter, int textHeight);
  void DrawSamples(QPainter& painter);

  bool enabled_ = false;
  const AppSettings* settings_ = nullptr;
  const IoHistory* history_ = nullptr;
  QFont labelFont_;
  QImage picture_;
  QRect plot_;
};

}  // namespace kvx
