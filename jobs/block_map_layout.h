// Where the cells of the 50 × 50 surface map lie in its client area, and
// the colour of each block state. Pure arithmetic for the map widget.
#pragma once

#include <cstdint>

namespace kvx {

constexpr int kMapColumns = 50;
constexpr int kMapRows = 50;

// Block states of a map cell; any other value is a COLORREF of its own.
constexpr int32_t kBlockOutside = -2;
constexpr int32_t kBlockPending = -1;
constexpr int32_t kBlockGood = 0;
constexpr int32_t kBlockDamaged = 1;

// The colour (COLORREF, 0x00BBGGRR) a cell of this state is painted in.
uint32_t BlockStateColor(int32_t state);

struct MapRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const MapRect&) const = default;
};

// The grid in a client area: whole cells, centred, the leftover pixels
// as margins.
struct BlockMapLayout {
  int cellWidth = 0;
  int cellHeight = 0;
  int gridLeft = 0;
  int gridTop = 0;
  bool operator==(const BlockMapLayout&) const = default;
};
BlockMapLayout ComputeBlockMapLayout(int clientWidth, int clientHeight);

// The whole grid's rectangle.
MapRect GridRect(const BlockMapLayout& layout);
// Cell k's rectangle, one pixel wider and higher than a cell, so that
// neighbouring cells share their border line.
MapRect CellRect(const BlockMapLayout& layout, int k);

}  // namespace kvx
