// The machine-wide start-up entry: an XDG autostart file that launches this
// program minimised when a user logs in.
#pragma once

#include <string>

namespace kvx {

// Where the entry lives and which program it starts.
struct StartupEntry {
  std::string root;        // "/" for the machine, a scratch folder in tests
  std::string executable;  // the running program's absolute path
};

// The entry of the running program: root "/" and the path of /proc/self/exe
// (empty when it cannot be read, which every operation then refuses).
StartupEntry RunningProgramStartupEntry();

// <root>/etc/xdg/autostart/korvexpro.desktop.
std::string StartupEntryPath(const StartupEntry& entry);

// The Exec= value that starts executable minimised, quoted and escaped so
// that no character of the path can change the command; empty for a path
// that is not absolute, not UTF-8 or holds a control character.
std::string StartupExecValue(const std::string& executable);

// True when the entry file exists and its Exec= is exactly the one this
// executable would write.
bool IsStartupEntryPresent(const StartupEntry& entry);
// Writes the entry whole (a temporary file renamed over it), creating
// missing folders; false on failure with errno kept.
bool AddStartupEntry(const StartupEntry& entry);
// Deletes the entry file; false on failure (also when there is none), errno kept.
bool RemoveStartupEntry(const StartupEntry& entry);

}  // namespace kvx
