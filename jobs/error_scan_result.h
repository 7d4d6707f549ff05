// What an error scan measured: every block of the surface map with its
// state and read time, the first LBA of each failed read, and the totals
// the page shows and the reports give. Also the page's snapshot of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

enum class ScanBlockState : uint8_t { kPending, kGood, kDamaged };

struct ScanBlock {
  uint64_t lba = 0;      // its first sector
  uint64_t sectors = 0;  // its length
  ScanBlockState state = ScanBlockState::kPending;
  double readUs = 0;         // its reads, up to and with a failed one
  uint64_t sectorsRead = 0;  // what its whole reads moved
};

struct ScanResult {
  std::string model;  // the title's identity of the disk
  uint32_t sectorBytes = 0;
  bool quick = false;  // two reads a block instead of the whole block
  bool fast = false;   // the whole blocks read in pieces of 1 MiB, a few in flight
  std::vector<ScanBlock> blocks;
  int32_t blocksDone = 0;  // the blocks before the first pending one
  int32_t blocksDamaged = 0;
  std::vector<uint64_t> failedReads;  // the first LBA of each, in order
  uint64_t position = 0;  // the sector of the read in progress, or reached
  uint64_t bytesRead = 0;
  int64_t elapsedUs = 0;

  int32_t blocksTotal() const { return static_cast<int32_t>(blocks.size()); }
  // The damaged blocks' share of all blocks, 0 to 1; 0 without blocks.
  double damagedShare() const {
    return blocks.empty() ? 0.0 : static_cast<double>(blocksDamaged) / static_cast<double>(blocks.size());
  }
};

// The scan found a damaged block.
inline bool DriveInTrouble(const ScanResult& result) { return result.blocksDamaged > 0; }

}  // namespace kvx
