// The power scheme a disk test runs under: the processors' cpufreq
// governor, switched to "performance" (no throttling) for the test and
// set back afterwards. Process-wide; called on the interface thread.
#pragma once

#include <string>

namespace kvx {

constexpr const char* kDefaultSysRoot = "/sys";
constexpr const char* kFullPowerGovernor = "performance";

// The sysfs tree the functions below work on (kDefaultSysRoot unless a
// test points them at a fixture tree).
void SetPowerSchemeRoot(const std::string& sysRoot);

// Remembers every policy's governor and which of them offer the full-power
// one. True when this process may set all governors and read them all.
bool PrepareFullPowerScheme();
// Sets the full-power governor on the policies that offer it; results ignored.
void ApplyFullPowerScheme();
// Sets every remembered governor again; results ignored.
void RestorePowerScheme();

}  // namespace kvx
