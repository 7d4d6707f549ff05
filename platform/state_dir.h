// The folder where the programs keep what must outlast a run.
#pragma once

#include <string>

namespace kvx {

// KORVEX_STATE_DIR when set; else /var/lib/korvex for root and
// $XDG_STATE_HOME/korvex (~/.local/state/korvex) for anyone else. Empty when
// no folder can be named (no HOME).
std::string DefaultStateDir();

// Makes folder the state folder of this process (a --state-dir): what
// DefaultStateDir gives from now on. False for an empty name.
bool UseStateDir(const std::string& folder);

// Opens the folder, making it (mode 0755) and its missing parents first; a
// file descriptor, or -1 with errno set.
int OpenStateDir(const std::string& path);

}  // namespace kvx
