#include "jobs/block_partition.h"

#include <gtest/gtest.h>

#include "jobs/block_map_layout.h"

namespace kvx {
namespace {

TEST(BlockPartition, BlocksCoverTheDiskToItsLastSector) {
  const struct {
    uint64_t sectors;
    BlockLayout expected;
  } cases[] = {
      // B = 400 would give 2,502 blocks: one sector more per cell.
      {1'001'000, {401, 2496, 401, 104}},
      {2'500'000, {1000, 2500, 1000, 0}},  // divides evenly
      {2'500, {1, 2500, 1, 0}},
      // Fewer sectors than cells: one sector a cell.
      {2'499, {1, 2499, 1, 0}},
      {1, {1, 1, 1, 0}},
      {0, {0, 0, 0, 0}},
      // A disk far beyond 32-bit sector numbers.
      {1ull << 34, {6'871'947, 2500, 6'871'947, 1684}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sectors);
    const BlockLayout l = BlockPartition(c.sectors);
    EXPECT_EQ(c.expected.nominalSectors, l.nominalSectors);
    EXPECT_EQ(c.expected.blockCount, l.blockCount);
    EXPECT_EQ(c.expected.blockSectors, l.blockSectors);
    EXPECT_EQ(c.expected.remainder, l.remainder);
    EXPECT_LE(l.blockCount, kMapCells);
    if (l.blockCount == 0) continue;
    const int32_t last = l.blockCount - 1;
    EXPECT_EQ(c.sectors, BlockStart(l, last) + BlockLength(l, last));
    EXPECT_EQ(l.blockSectors, BlockLength(l, 0) - (last == 0 ? l.remainder : 0));
  }
}

TEST(BlockMapLayout, CellsAreCentredWithSharedBorders) {
  // 410 × 283 pixels: 8 × 5 cells, margins of 5 and 16 pixels.
  const BlockMapLayout l = ComputeBlockMapLayout(410, 283);
  EXPECT_EQ((BlockMapLayout{8, 5, 5, 16}), l);
  EXPECT_EQ((MapRect{5, 16, 400, 250}), GridRect(l));
  EXPECT_EQ((MapRect{5, 16, 9, 6}), CellRect(l, 0));
  EXPECT_EQ((MapRect{13, 16, 9, 6}), CellRect(l, 1));  // shares cell 0's right edge
  EXPECT_EQ((MapRect{5, 21, 9, 6}), CellRect(l, 50));
  EXPECT_EQ((MapRect{397, 261, 9, 6}), CellRect(l, 2499));
  EXPECT_EQ((BlockMapLayout{0, 0, 0, 0}), ComputeBlockMapLayout(-3, 0));
}

TEST(BlockMapLayout, StateColours) {
  const struct {
    int32_t state;
    uint32_t color;
  } cases[] = {
      {kBlockOutside, 0xC0C0C0}, {kBlockPending, 0x808080}, {kBlockGood, 0x00FF00},
      {kBlockDamaged, 0x0000FF}, {0x00FF8000, 0x00FF8000},  // a caller's own colour
  };
  for (const auto& c : cases) EXPECT_EQ(c.color, BlockStateColor(c.state)) << c.state;
}

}  // namespace
}  // namespace kvx
