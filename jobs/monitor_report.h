// The Disk Monitor's samples as text for the command line (the page has no
// text report): one line a sample, then the peaks.
#pragma once

#include <string>

#include "jobs/disk_monitor_result.h"

namespace kvx {

// A header line, one line per sample (seconds since the baseline, read and
// write bytes per second, reads and writes per second), then the peaks;
// lines end in CR LF.
std::string MonitorText(const MonitorResult& result);

}  // namespace kvx
