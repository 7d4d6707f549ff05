#include "platform/runtime_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace kvx {

PrivateRuntimeDir::PrivateRuntimeDir() {
  if (getenv("XDG_RUNTIME_DIR")) return;
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/korvexpro-runtime-XXXXXX";
  // mkdtemp makes the folder with mode 0700.
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
  if (path_.empty()) return;
  unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kvx
