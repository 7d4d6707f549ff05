// The arithmetic of a profile's figures from its completions: rate,
// transfers a second and latency percentiles (nearest rank).
#pragma once

#include <cstdint>
#include <vector>

#include "jobs/profile_result.h"

namespace kvx {

// p50, p99, p99.9 and the largest of latencies in nanoseconds, as
// microseconds: the value at rank ceil(p × n) of the sorted latencies;
// all zero without any. Sorts the latencies.
LatencyFigures LatencyPercentiles(std::vector<uint64_t>& latenciesNs);

// The figures of transfers of blockBytes that completed in seconds, with
// their latencies (sorted on return).
ProfileFigures ProfileFiguresOf(const ProfileShape& shape, bool write, double seconds,
                                std::vector<uint64_t>& latenciesNs);

}  // namespace kvx
