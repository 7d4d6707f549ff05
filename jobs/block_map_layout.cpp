#include "jobs/block_map_layout.h"

namespace kvx {

uint32_t BlockStateColor(int32_t state) {
  switch (state) {
    case kBlockOutside: return 0xC0C0C0;
    case kBlockPending: return 0x808080;
    case kBlockGood: return 0x00FF00;
    case kBlockDamaged: return 0x0000FF;
    default: return static_cast<uint32_t>(state);
  }
}

BlockMapLayout ComputeBlockMapLayout(int clientWidth, int clientHeight) {
  if (clientWidth < 0) clientWidth = 0;
  if (clientHeight < 0) clientHeight = 0;
  return {clientWidth / kMapColumns, clientHeight / kMapRows, (clientWidth % kMapColumns) / 2,
          (clientHeight % kMapRows) / 2};
}

MapRect GridRect(const BlockMapLayout& l) {
  return {l.gridLeft, l.gridTop, kMapColumns * l.cellWidth, kMapRows * l.cellHeight};
}

MapRect CellRect(const BlockMapLayout& l, int k) {
  const int column = k % kMapColumns;
  const int row = k / kMapColumns;
  return {l.gridLeft + column * l.cellWidth, l.gridTop + row * l.cellHeight, l.cellWidth + 1,
          l.cellHeight + 1};
}

}  // namespace kvx
