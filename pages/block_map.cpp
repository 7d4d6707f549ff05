#include "pages/block_map.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/qt_colorref.h"

namespace kvx {

namespace {

QRect ToQRect(const MapRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A filled rectangle with a one-pixel black outline; r's right and bottom
// edges are the outline's last pixels, as a rectangle drawn from
// (left, top) to (left + width, top + height) exclusive.
void OutlinedRect(QPainter& painter, const QRect& r, ColorRef fill) {
  painter.fillRect(r, ToQColor(fill));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

CBlockMap::CBlockMap(QWidget* parent) : QWidget(parent) {
  cells_.fill(kBlockPending);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBlockMap::SetCell(int k, int32_t state) {
  if (k < 0 || k >= kMapCells) return;
  cells_[k] = state;
  // A size not yet painted for (a hidden map) is painted whole.
  if (picture_.size() != size()) {
    PaintAll();
    return;
  }
  PaintCell(k);
  update(ToQRect(CellRect(layout_, k)));
}

void CBlockMap::paintEvent(QPaintEvent* event) {
  if (picture_.size() != size()) PaintAll();
  QPainter painter(this);
  painter.drawImage(event->rect(), picture_, event->rect());
}

void CBlockMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PaintAll();
}

void CBlockMap::PaintAll() {
  picture_ = QImage(size(), QImage::Format_RGB32);
  picture_.fill(palette().color(QPalette::Window));
  layout_ = ComputeBlockMapLayout(width(), height());
  {
    QPainter painter(&picture_);
    OutlinedRect(painter, ToQRect(GridRect(layout_)), BlockStateColor(kBlockPending));
  }
  for (int k = 0; k < kMapCells; ++k) PaintCell(k);
  update();
}

void CBlockMap::PaintCell(int k) {
  QPainter painter(&picture_);
  OutlinedRect(painter, ToQRect(CellRect(layout_, k)), BlockStateColor(cells_[k]));
}

}  // namespace kvx
