// The processors' idle time as /proc/stat shows it. The proc root is a
// parameter so tests can feed fixture files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvx {

struct CpuTimes {
  uint64_t idleTime = 0;   // idle + iowait of all processors, 100-ns units
  int processorCount = 0;  // the cpuN lines
};

// Reads the summary "cpu" line and counts the cpuN lines of /proc/stat
// text whose times are in ticksPerSecond; false when the summary line is
// missing or malformed.
bool ParseCpuTimes(std::string_view text, long ticksPerSecond, CpuTimes& out);

// Reads procRoot/stat; false (errno kept) when it cannot be read or parsed.
bool ReadCpuTimes(const std::string& procRoot, CpuTimes& out);

}  // namespace kvx
