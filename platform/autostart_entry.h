// The start-up entry: an XDG autostart file in the config folder of the
// user who ticked the box (the one who ran pkexec or sudo), which starts the
// program hidden in the tray through the desktop entry's launcher when that
// user logs in. Nothing of it is machine-wide.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace kvx {

// Where the entry lives, whose it is and what it starts.
struct StartupEntry {
  std::string configHome;  // the user's config folder, e.g. /home/alice/.config
  uid_t uid = 0;           // the owner the folders and the file are written as
  gid_t gid = 0;
  std::string launcher;    // absolute path of the desktop entry's launcher
};

// A user's home folder and group, looked up by user id.
struct UserAccount {
  std::string home;
  gid_t gid = 0;
};
using AccountLookup = std::function<std::optional<UserAccount>(uid_t uid)>;

// The user an elevated program works for: PKEXEC_UID, else SUDO_UID, else
// realUid (each of the first two only when it is a number).
uid_t InvokingUid(const char* pkexecUid, const char* sudoUid, uid_t realUid);

// The entry of uid, whose config folder is <home>/.config (xdgConfigHome
// instead when given, absolute, and uid is the process's own user); empty
// configHome when the account is unknown, which every operation refuses.
StartupEntry UserStartupEntry(uid_t uid, const AccountLookup& lookup, const std::string& launcher,
                              const char* xdgConfigHome);

// The entry of the user who started this program (the environment, the
// password database and the installed launcher).
StartupEntry InvokingUserStartupEntry();

// <configHome>/autostart/korvexpro.desktop.
std::string StartupEntryPath(const StartupEntry& entry);

// The Exec= value that starts the launcher hidden in the tray, quoted and
// escaped so that no character of the path can change the command; empty
// for a path that is not absolute, not UTF-8 or holds a control character.
std::string StartupExecValue(const std::string& launcher);

// True when the entry file exists and its Exec= is exactly the one this
// launcher would write.
bool IsStartupEntryPresent(const StartupEntry& entry);
// Writes the entry whole (a temporary file renamed over it) with the user's
// own identity, so the folders it makes and the file are the user's and
// none of the user's links leads it where the user could not write; false
// on failure with errno kept.
bool AddStartupEntry(const StartupEntry& entry);
// Deletes the entry file, as the user; false on failure (also when there is
// none), errno kept.
bool RemoveStartupEntry(const StartupEntry& entry);

}  // namespace kvx
