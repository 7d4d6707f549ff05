#include "app/launch_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kvx {
namespace {

constexpr std::string_view kSessionVariables[] = {
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
    "GDK_SCALE", "GDK_DPI_SCALE", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
    "XDG_CURRENT_DESKTOP", "LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES",
};

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= list.size()) {
    const size_t end = std::min(list.find(';', at), list.size());
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

bool IsWayland(const std::string& name) { return name.starts_with("wayland"); }
bool IsWindowPlatform(const std::string& name) { return IsWayland(name) || name == "xcb"; }

std::string JoinList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ";") + name;
  return list;
}

// Read from each plugin's metadata without loading it.
bool HasWaylandPlugin() {
  const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  for (const QString& file : folder.entryList({QStringLiteral("*.so")}, QDir::Files)) {
    const QJsonArray keys = QPluginLoader(folder.filePath(file)).metaData().value(QStringLiteral("MetaData"))
                                .toObject().value(QStringLiteral("Keys")).toArray();
    for (const auto& key : keys)
      if (key.toString().startsWith(QStringLiteral("wayland"))) return true;
  }
  return false;
}

}  // namespace

bool IsSessionVariable(std::string_view name) {
  for (const std::string_view known : kSessionVariables)
    if (name == known) return true;
  return false;
}

bool ApplySessionVariable(const std::string& assignment) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || !IsSessionVariable(std::string_view(assignment).substr(0, equals)))
    return false;
  return setenv(assignment.substr(0, equals).c_str(), assignment.c_str() + equals + 1, 1) == 0;
}

std::string ChoosePlatform(const PlatformRequest& request) {
  std::vector<std::string> names = SplitList(request.requested);
  bool windowPlatforms = true;
  bool wayland = false;
  for (const std::string& name : names) {
    windowPlatforms = windowPlatforms && IsWindowPlatform(name);
    wayland = wayland || IsWayland(name);
  }
  if (!windowPlatforms) return request.requested;
  if (!request.x11Display && !request.waylandDisplay) return "offscreen";
  if (names.empty()) return request.waylandDisplay && request.waylandPlugin ? "wayland;xcb" : "";
  if (!wayland) return request.requested;
  if (!request.waylandPlugin) std::erase_if(names, IsWayland);
  if (std::find(names.begin(), names.end(), "xcb") == names.end()) names.push_back("xcb");
  return JoinList(names);
}

PlatformRequest CurrentPlatformRequest() {
  PlatformRequest request;
  if (const char* platform = std::getenv("QT_QPA_PLATFORM")) request.requested = platform;
  request.x11Display = std::getenv("DISPLAY") != nullptr;
  request.waylandDisplay = std::getenv("WAYLAND_DISPLAY") != nullptr;
  request.waylandPlugin = HasWaylandPlugin();
  return request;
}

}  // namespace kvx
