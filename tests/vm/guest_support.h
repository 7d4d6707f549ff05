// What the guest tests share: the rig's disk names and reference tools.
#pragma once

#include <string>
#include <vector>

namespace kvx::vm {

// The value of an environment variable set by the rig ("" if unset).
std::string RigDisk(const char* label);
// Standard output of a shell command run in the guest.
std::string Run(const std::string& command);
// The text after "key" on the first line that contains it, trimmed.
std::string ValueAfter(const std::string& text, const std::string& key);

}  // namespace kvx::vm
