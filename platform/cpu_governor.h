// The cpufreq governors of the processors' frequency policies. The sysfs
// root is a parameter so tests can feed a fixture tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The policy directories (sysRoot/devices/system/cpu/cpufreq/policyN), by N.
std::vector<std::string> CpuFreqPolicies(const std::string& sysRoot);

// The governor a policy runs; false (errno kept) when it cannot be read.
bool ReadGovernor(const std::string& policyDir, std::string& governor);
// The governors a policy offers; empty when the list cannot be read.
std::vector<std::string> AvailableGovernors(const std::string& policyDir);
// Whether this process may set the policy's governor.
bool MayWriteGovernor(const std::string& policyDir);
// Sets the policy's governor; false (errno kept) when refused.
bool WriteGovernor(const std::string& policyDir, const std::string& governor);

// The blank-separated names of a sysfs list such as scaling_available_governors.
std::vector<std::string> ParseNameList(std::string_view text);

}  // namespace kvx
