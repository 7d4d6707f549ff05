// The surface map of the Error Scan and Erase pages: 50 × 50 cells, one a
// block, painted as soon as a block is done.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"

namespace kvx {

class CBlockMap : public QWidget {
  Q_OBJECT

 public:
  explicit CBlockMap(QWidget* parent = nullptr);

  // Stores cell k's state (a block state or a COLORREF) and paints that
  // one cell; out-of-range indexes are ignored.
  void SetCell(int k, int32_t state);
  int32_t cell(int k) const { return cells_[k]; }
  const BlockMapLayout& layout() const { return layout_; }
  // The map as it is on the screen.
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Draws the whole grid with the current size's layout.
  void PaintAll();
  void PaintCell(int k);

  std::array<int32_t, kMapCells> cells_;
  BlockMapLayout layout_;
  QImage picture_;
};

}  // namespace kvx
