#include "jobs/surface_common.h"

#include <limits>

namespace kvx {

bool SupportedSectorSize(uint32_t bytesPerSector) {
  return bytesPerSector >= kMinSectorBytes && bytesPerSector <= kMaxSectorBytes;
}

AlignedBuffer SectorBuffer(uint32_t bytesPerSector, size_t sectors) {
  if (!SupportedSectorSize(bytesPerSector)) return {};
  return AlignedBuffer(sectors * bytesPerSector);
}

int32_t RateKBps(double bytes, double seconds) {
  const double rate = bytes / 1024.0 / seconds;
  if (!(rate > 0)) return 0;
  if (rate >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rate);
}

uint64_t SectorMiB(uint64_t sector, uint32_t bytesPerSector) {
  // Wider than 64 bits, so that no sector of any disk wraps.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(sector) * bytesPerSector >> 20);
}

std::string ElapsedText(int64_t seconds) {
  const int64_t s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace kvx
