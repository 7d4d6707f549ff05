// What the guest tests share: the test VM's disk names and reference tools.
#pragma once

#include <string>
#include <vector>

namespace kvx::vm {

// The device of the VM's disk LABEL ("SATA0", "BAD", ...; "" if the VM has none).
std::string Disk(const std::string& label);
// The value of a variable the harness sets ("" if unset).
std::string Env(const std::string& name);
// Standard output of a shell command run in the guest.
std::string Run(const std::string& command);
// The text after "key" on the first line that contains it, trimmed.
std::string ValueAfter(const std::string& text, const std::string& key);

}  // namespace kvx::vm
