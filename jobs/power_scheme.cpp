#include "jobs/power_scheme.h"

#include <algorithm>
#include <vector>

#include "platform/cpu_governor.h"

namespace kvx {

namespace {

struct SavedPolicy {
  std::string dir;
  std::string governor;
  bool offersFullPower = false;
};

struct PowerSchemeState {
  std::string sysRoot = kDefaultSysRoot;
  std::vector<SavedPolicy> saved;  // empty = no saved scheme
};
PowerSchemeState gPower;

}  // namespace

void SetPowerSchemeRoot(const std::string& sysRoot) { gPower = PowerSchemeState{sysRoot, {}}; }

bool PrepareFullPowerScheme() {
  gPower.saved.clear();
  const std::vector<std::string> policies = CpuFreqPolicies(gPower.sysRoot);
  if (policies.empty()) return false;
  std::vector<SavedPolicy> saved;
  for (const std::string& dir : policies) {
    SavedPolicy policy{dir, {}, false};
    if (!MayWriteGovernor(dir) || !ReadGovernor(dir, policy.governor)) return false;
    const std::vector<std::string> offered = AvailableGovernors(dir);
    policy.offersFullPower =
        std::find(offered.begin(), offered.end(), kFullPowerGovernor) != offered.end();
    saved.push_back(std::move(policy));
  }
  gPower.saved = std::move(saved);
  return true;
}

void ApplyFullPowerScheme() {
  for (const SavedPolicy& policy : gPower.saved)
    if (policy.offersFullPower) WriteGovernor(policy.dir, kFullPowerGovernor);
}

void RestorePowerScheme() {
  for (const SavedPolicy& policy : gPower.saved) WriteGovernor(policy.dir, policy.governor);
}

}  // namespace kvx
