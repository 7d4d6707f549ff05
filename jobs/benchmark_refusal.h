// What the low-level benchmark refuses: a block size it cannot use and a
// disk too small for its blocks.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"
#include "platform/wording.h"

namespace kvx {

// Block sizes in sectors: a power of two from 1 to 16384 (512 bytes to
// 8 MB of 512-byte sectors, as the options offer them).
constexpr int32_t kMaxBlockSectors = 16384;
constexpr int32_t kDefaultBlockSectors = 128;
bool UsableBlockSize(int64_t sectors);

// The sectors a disk needs for blocks of blockSize sectors.
uint64_t BenchmarkMinimumSectors(int32_t blockSize);

// The message that refuses a benchmark of disk with blocks of blockSize
// sectors, or an empty text when every phase can measure it.
std::string BenchmarkRefusal(const DriveRecord& disk, int32_t blockSize, Wording wording = SourceWording);

}  // namespace kvx
