#include "app/launch_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kvx {
namespace {

TEST(PlatformChoice, FallsBackToWhatCanShowTheWindow) {
  struct Case {
    const char* requested;
    bool x11;
    bool wayland;
    bool plugin;
    const char* chosen;
  };
  const Case cases[] = {
      // No display at all: offscreen, whatever window platform was asked for.
      {"", false, false, true, "offscreen"},
      {"wayland", false, false, true, "offscreen"},
      {"xcb", false, false, false, "offscreen"},
      // Qt's default on X11; the Wayland session where the plugin exists.
      {"", true, false, true, ""},
      {"", true, true, false, ""},
      {"", true, true, true, "wayland;xcb"},
      // Wayland asked for: followed by xcb, or xcb alone without the plugin.
      {"wayland", true, false, true, "wayland;xcb"},
      {"wayland", true, true, false, "xcb"},
      {"wayland-egl", false, true, false, "xcb"},
      {"wayland;xcb", true, true, true, "wayland;xcb"},
      {"xcb;wayland", true, true, true, "xcb;wayland"},
      // Anything else stands.
      {"xcb", true, false, true, "xcb"},
      {"offscreen", false, false, false, "offscreen"},
      {"vnc", false, false, false, "vnc"},
      {"wayland;vnc", false, false, false, "wayland;vnc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requested) + (c.x11 ? " X11" : "") + (c.wayland ? " Wayland" : "") +
                 (c.plugin ? " plugin" : ""));
    EXPECT_EQ(c.chosen, ChoosePlatform({c.requested, c.x11, c.wayland, c.plugin}));
  }
}

TEST(PlatformChoice, TheInstalledWaylandPluginIsFound) {
  // scripts/install-deps.sh installs qt6-wayland.
  EXPECT_TRUE(CurrentPlatformRequest().waylandPlugin);
}

TEST(SessionEnvironment, OnlyTheListedVariablesAreSet) {
  struct Case {
    const char* assignment;
    bool applied;
  };
  const Case cases[] = {
      {"QT_SCALE_FACTOR=2", true},
      {"LANG=zh_CN.UTF-8", true},
      {"WAYLAND_DISPLAY=/run/user/1000/wayland-0", true},
      {"QT_SCREEN_SCALE_FACTORS=DP-1=2;HDMI-1=1", true},
      {"QT_PLUGIN_PATH=/tmp/evil", false},
      {"QT_QPA_PLATFORM_PLUGIN_PATH=/tmp/evil", false},
      {"LD_PRELOAD=/tmp/evil.so", false},
      {"PATH=/tmp", false},
      {"QT_SCALE_FACTOR", false},
      {"=2", false},
      {"qt_scale_factor=2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    const std::string text = c.assignment;
    const std::string name = text.substr(0, text.find('='));
    const char* before = std::getenv(name.c_str());
    const std::string saved = before ? before : "";
    EXPECT_EQ(c.applied, ApplySessionVariable(text));
    const char* after = std::getenv(name.c_str());
    if (c.applied) {
      ASSERT_NE(nullptr, after);
      EXPECT_EQ(text.substr(text.find('=') + 1), after);
    } else {
      EXPECT_EQ(saved, after ? after : "");
    }
    if (before) setenv(name.c_str(), saved.c_str(), 1);
    else if (!name.empty()) unsetenv(name.c_str());
  }
}

}  // namespace
}  // namespace kvx
