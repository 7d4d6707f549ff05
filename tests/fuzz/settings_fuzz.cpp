// The settings file as another program, an editor or a broken disk may have
// left it, read by LoadSettings from a scratch XDG config home; what was
// loaded is saved and loaded again, as the program's next start reads it.
#include <stdlib.h>

#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <tuple>

#include "app/settings.h"
#include "tests/fuzz/fuzz_check.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

// One scratch folder for the process, removed at its end.
const fs::path& ScratchRoot() {
  static const fs::path root = [] {
    char pattern[] = "/tmp/kvx-fuzz-settings-XXXXXX";
    fuzz::Require(mkdtemp(pattern) != nullptr, "a scratch folder can be made");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ScratchRoot(), ignored);
    });
    return fs::path(pattern);
  }();
  return root;
}

auto Fields(const AppSettings& s) {
  return std::tie(s.startMinimized, s.temperatureUnits, s.temperatureShowBoth,
                  s.temperatureTrayIcon, s.temperatureColor, s.criticalTemperatureColor,
                  s.criticalTemperature, s.readColor, s.writeColor, s.allDisks, s.fileSize,
                  s.writeDelay, s.testTime, s.blockSize);
}

// The fields as text, for the report of a broken promise.
std::string Describe(const AppSettings& s) {
  std::string text;
  const auto add = [&](const auto&... field) { ((text += std::to_string(field) + " "), ...); };
  std::apply(add, Fields(s));
  return text;
}

AppSettings Loaded() {
  AppSettings s{};
  LoadSettings(s);
  return s;
}

}  // namespace
}  // namespace kvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using fuzz::Require;
  // A new home for every input: QSettings keeps files it has read in a cache.
  static int inputs = 0;
  const fs::path home = ScratchRoot() / std::to_string(++inputs);
  fs::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const fs::path file = SettingsFilePath().toStdString();
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));

  const AppSettings loaded = Loaded();
  Require(loaded.blockSize >= 1 && loaded.blockSize <= 16384 &&
              (loaded.blockSize & (loaded.blockSize - 1)) == 0,
          "the block size is a power of two from 1 to 16384");
  Require(loaded.fileSize >= 0 && loaded.fileSize <= 14, "the file size index is in range");
  Require(loaded.writeDelay >= 0 && loaded.writeDelay <= 1000, "the write delay is in range");
  Require(loaded.testTime > 0, "a transfer-rate sample takes some time");

  // Saved into a home of its own: within one process QSettings answers a
  // second reader of a malformed file from its cache, without the error.
  setenv("XDG_CONFIG_HOME", (home / "saved").c_str(), 1);
  SaveSettings(loaded);
  const AppSettings reloaded = Loaded();
  if (Fields(reloaded) != Fields(loaded))
    std::fprintf(stderr, "loaded:   %s\nreloaded: %s\n", Describe(loaded).c_str(),
                 Describe(reloaded).c_str());
  Require(Fields(reloaded) == Fields(loaded), "saved settings load as they were");
  fs::remove_all(home);
  return 0;
}
