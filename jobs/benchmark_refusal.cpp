#include "jobs/benchmark_refusal.h"

#include "jobs/benchmark_context.h"
#include "text/number_text.h"

namespace kvx {

std::string BenchmarkRefusal(const DriveRecord& disk, int32_t blockSize) {
  // The transfer rate needs a whole block in each of its samples; the
  // access and burst phases need one sector, which that already holds.
  const uint64_t minimumSectors = uint64_t{kRateSamples} * static_cast<uint32_t>(blockSize);
  if (disk.sectorCount >= minimumSectors) return {};
  const double minimumMB = static_cast<double>(minimumSectors) * disk.bytesPerSector / 1048576.0;
  return "磁盘太小，无法测试！\n至少需要 " + FixedText(minimumMB, 1) + " MB。";
}

}  // namespace kvx
