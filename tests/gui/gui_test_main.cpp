// The widget tests run on Qt's offscreen platform, whatever display the
// machine has, so that their pixels repeat everywhere; and each test
// program starts with an empty history of its own, so that what a window
// shows does not depend on the runs of tests before it.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* base = std::getenv("KORVEX_STATE_DIR");
  std::string pattern = std::string(base && *base ? base : "/tmp/kvx-state") + "-XXXXXX";
  std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
  const bool fresh = mkdtemp(pattern.data()) != nullptr;
  if (fresh) setenv("KORVEX_STATE_DIR", pattern.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  int status = 0;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code ec;
  if (fresh) std::filesystem::remove_all(pattern, ec);
  return status;
}
