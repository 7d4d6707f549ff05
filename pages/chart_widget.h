// What the charts share: the picture lives in a backing image that all
// drawing goes into, and paintEvent only copies it to the screen.
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

#include "jobs/chart_scale.h"

class QPainter;

namespace kvx {

class CChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CChartWidget(QWidget* parent = nullptr);

  // Draws the whole chart afresh into the backing image and shows it.
  void Redraw();
  const QImage& picture() const { return picture_; }
  // The labels' font: 8-point Liberation Sans on this device.
  const QFont& labelFont() const { return labelFont_; }

 protected:
  // Whether the chart has what it draws from; without it there is no picture.
  virtual bool CanDraw() const { return true; }
  // The full drawing into an image of the chart's size, filled with the
  // window colour; the painter has the label font.
  virtual void DrawChart(QPainter& painter) = 0;
  // Called once DrawChart's painter has ended: stored points go on top.
  virtual void DrawStoredPoints() {}

  // A picture of the current size, drawn in full when the size changed;
  // whether there is one.
  bool EnsurePicture();

  void paintEvent(QPaintEvent* event) override;
  // A size the chart has already been drawn for keeps its picture.
  void resizeEvent(QResizeEvent* event) override;

  QImage picture_;

 private:
  void Draw();

  QFont labelFont_;
};

// The plot's background gradient and the 2-pixel black frame just outside it.
void DrawPlotBackground(QPainter& painter, const PlotArea& plot);

}  // namespace kvx
