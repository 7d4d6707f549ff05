#include "jobs/profile_stats.h"

#include <algorithm>
#include <cmath>

namespace kvx {

namespace {

// The 1-based nearest rank of share p of n values, at least 1.
size_t Rank(double p, size_t n) {
  const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(n) - 1e-9));
  return std::clamp<size_t>(rank, 1, n);
}

}  // namespace

LatencyFigures LatencyPercentiles(std::vector<uint64_t>& latenciesNs) {
  LatencyFigures figures;
  const size_t n = latenciesNs.size();
  if (n == 0) return figures;
  std::sort(latenciesNs.begin(), latenciesNs.end());
  const auto at = [&](double p) { return static_cast<double>(latenciesNs[Rank(p, n) - 1]) / 1000.0; };
  figures.p50 = at(0.50);
  figures.p99 = at(0.99);
  figures.p999 = at(0.999);
  figures.max = static_cast<double>(latenciesNs.back()) / 1000.0;
  return figures;
}

ProfileFigures ProfileFiguresOf(const ProfileShape& shape, bool write, double seconds,
                                std::vector<uint64_t>& latenciesNs) {
  ProfileFigures f;
  f.shape = shape;
  f.write = write;
  f.transfers = latenciesNs.size();
  f.bytes = f.transfers * shape.blockBytes;
  f.seconds = seconds;
  if (seconds > 0) {
    f.bytesPerSecond = static_cast<double>(f.bytes) / seconds;
    f.iops = static_cast<double>(f.transfers) / seconds;
  }
  f.latencyUs = LatencyPercentiles(latenciesNs);
  return f;
}

}  // namespace kvx
