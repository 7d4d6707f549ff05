#include "jobs/benchmark_refusal.h"

#include "jobs/benchmark_result.h"
#include "text/fill_text.h"
#include "text/number_text.h"

namespace kvx {

bool UsableBlockSize(int64_t sectors) {
  return sectors >= 1 && sectors <= kMaxBlockSectors && (sectors & (sectors - 1)) == 0;
}

uint64_t BenchmarkMinimumSectors(int32_t blockSize) {
  // The transfer rate needs a whole block in each of its samples; the
  // access and burst phases need one sector, which that already holds.
  return uint64_t{kRateSamples} * static_cast<uint32_t>(blockSize);
}

std::string BenchmarkRefusal(const DriveRecord& disk, int32_t blockSize, Wording wording) {
  const uint64_t minimumSectors = BenchmarkMinimumSectors(blockSize);
  if (disk.sectorCount >= minimumSectors) return {};
  const double minimumMB = static_cast<double>(minimumSectors) * disk.bytesPerSector / 1048576.0;
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "磁盘太小，无法测试！\n至少需要 %1 MB。")), {FixedText(minimumMB, 1)});
}

}  // namespace kvx
