// Whether a disk is large enough for the low-level benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"

namespace kvx {

// The message that refuses a benchmark of disk with blocks of blockSize
// sectors, or an empty text when every phase can measure it.
std::string BenchmarkRefusal(const DriveRecord& disk, int32_t blockSize);

}  // namespace kvx
