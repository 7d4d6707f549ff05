// The user's persisted choices and the INI file that keeps them.
#pragma once

#include "ui/app_settings.h"

class QString;

namespace kvx {

// The settings file of the running program:
// <XDG config home>/Taliven Software/<executable base name>.ini
QString SettingsFilePath();

// Fills a cleared AppSettings from the settings file; a missing,
// unreadable or unusable value takes its default.
void LoadSettings(AppSettings& settings);
// Writes all fourteen values to the settings file; a failed write is ignored.
void SaveSettings(const AppSettings& settings);

}  // namespace kvx
