// The queue-depth profiles as text: a title and one line a profile and
// direction with its MB/s, IOPS and latency percentiles.
#pragma once

#include <array>
#include <string>

#include "jobs/profile_result.h"
#include "platform/wording.h"

namespace kvx {

// "SEQ1M Q8T1 读取" and the like.
std::string ProfileRowName(const ProfileFigures& figures, Wording wording = SourceWording);
// The figures' cells: MB/s (10^6 bytes), IOPS, p50, p99, p99.9, max (µs).
std::array<std::string, 6> ProfileCells(const ProfileFigures& figures);
// The report, every line ending in CR LF.
std::string TextReport(const ProfileResult& result);

}  // namespace kvx
