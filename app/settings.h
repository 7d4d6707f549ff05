// The user's persisted choices and the INI file that keeps them.
#pragma once

#include "ui/app_settings.h"

class QString;

namespace kvx {

// The settings file of the running program:
// <XDG config home>/Taliven Software/<executable base name>.ini
QString SettingsFilePath();

// Fills a cleared AppSettings from the settings file; a missing,
// unreadable or unusable value takes its default. A settings file that is
// a symbolic link is read through it: reading cannot harm its target.
void LoadSettings(AppSettings& settings);
// Replaces the settings file by one holding all sixteen values; a failed
// write is ignored and leaves the old file whole. A file that is a symbolic
// link, or a folder another user owns or may write to, is not written to:
// that is said in one line on standard error.
void SaveSettings(const AppSettings& settings);

}  // namespace kvx
