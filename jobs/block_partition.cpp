#include "jobs/block_partition.h"

namespace kvx {

BlockLayout BlockPartition(uint64_t sectorCount) {
  BlockLayout layout;
  if (sectorCount == 0) return layout;
  uint64_t b = sectorCount / kMapCells;
  // Below 2,500 sectors the nominal length would be zero.
  if (b == 0) b = 1;
  if (sectorCount / b > kMapCells) ++b;
  layout.nominalSectors = b;
  layout.blockCount = static_cast<int32_t>(sectorCount / b);
  layout.blockSectors = sectorCount / static_cast<uint64_t>(layout.blockCount);
  layout.remainder = sectorCount % static_cast<uint64_t>(layout.blockCount);
  return layout;
}

}  // namespace kvx
