// What the program takes from the session it was started for before Qt
// starts: the variables its launcher carried through pkexec, and the Qt
// platform that can show the window there.
#pragma once

#include <string>
#include <string_view>

namespace kvx {

// Whether --session-env may set this variable: the session's scale,
// language and display names, which pkexec leaves behind; never a variable
// that tells Qt or the loader where to load code from.
bool IsSessionVariable(std::string_view name);

// Sets NAME=VALUE of a --session-env option in the environment; false, with
// nothing set, for a text without "=" or a name off the list.
bool ApplySessionVariable(const std::string& assignment);

// What the platform choice depends on.
struct PlatformRequest {
  std::string requested;  // QT_QPA_PLATFORM, empty when unset
  bool x11Display = false;      // DISPLAY is set
  bool waylandDisplay = false;  // WAYLAND_DISPLAY is set
  bool waylandPlugin = false;   // Qt has a platform plugin for Wayland
};

// The QT_QPA_PLATFORM to run with: "offscreen" where a window platform was
// asked for (or none) and no display is there; the Wayland session's
// "wayland;xcb" where the plugin exists; a request for Wayland without its
// plugin as "xcb", and with it followed by "xcb"; any other request as it
// stands; empty for Qt's default.
std::string ChoosePlatform(const PlatformRequest& request);

// The request of this process's environment and Qt's installed plugins.
PlatformRequest CurrentPlatformRequest();

}  // namespace kvx
