// The X11 tests run on Qt's xcb platform on the display that
// run_under_xvfb.sh made, with or without its notification area.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || !std::getenv("KVX_TRAY_EXPECTED")) {
    std::fprintf(stderr, "kvx_x11 runs under tests/x11/run_under_xvfb.sh [--tray]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
