// How a disk is divided into the blocks of the surface map: at most 2,500
// blocks of consecutive sectors, the last one taking the remainder, so the
// blocks end exactly at the last sector.
#pragma once

#include <cstdint>

namespace kvx {

constexpr int32_t kMapCells = 2500;

struct BlockLayout {
  uint64_t nominalSectors = 0;  // B: what the legend shows as one cell
  int32_t blockCount = 0;       // cells in use; the rest of the map is Outside
  uint64_t blockSectors = 0;    // L: the length of every block but the last
  uint64_t remainder = 0;       // R: what the last block has beyond L
};

// The layout for a disk of sectorCount sectors. A disk of fewer than 2,500
// sectors gets one-sector blocks, one cell a sector; an empty disk none.
BlockLayout BlockPartition(uint64_t sectorCount);

// The first sector of block i.
inline uint64_t BlockStart(const BlockLayout& layout, int32_t i) {
  return static_cast<uint64_t>(i) * layout.blockSectors;
}
// The length of block i in sectors: L, and L + R for the last block.
inline uint64_t BlockLength(const BlockLayout& layout, int32_t i) {
  return layout.blockSectors + (i == layout.blockCount - 1 ? layout.remainder : 0);
}

}  // namespace kvx
