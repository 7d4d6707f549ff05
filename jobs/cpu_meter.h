// How busy the processors were between two samples, from the system's
// idle time. Process-wide; called on the interface thread.
#pragma once

#include <string>

namespace kvx {

constexpr const char* kDefaultProcRoot = "/proc";

// Clears the readings and takes the baseline sample from procRoot/stat:
// 1, or -1 when the idle time or the processor count cannot be read.
int CpuMeterStart(const std::string& procRoot = kDefaultProcRoot);
// Usage since the previous sample in whole percent (0 for the first
// sample after a start without baseline), or -1 on failure.
int CpuMeterSample();
// 1; nothing to release.
int CpuMeterStop();

}  // namespace kvx
