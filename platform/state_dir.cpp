#include "platform/state_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kvx {

std::string DefaultStateDir() {
  if (const char* dir = std::getenv("KORVEX_STATE_DIR"); dir && *dir) return dir;
  if (geteuid() == 0) return "/var/lib/korvex";
  // The XDG base directories count only an absolute path.
  if (const char* dir = std::getenv("XDG_STATE_HOME"); dir && *dir == '/')
    return std::string(dir) + "/korvex";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/.local/state/korvex";
  return {};
}

int OpenStateDir(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const mode_t mask = umask(022);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  umask(mask);
  if (error) {
    errno = error.value();
    return -1;
  }
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool UseStateDir(const std::string& folder) {
  return !folder.empty() && setenv("KORVEX_STATE_DIR", folder.c_str(), 1) == 0;
}

}  // namespace kvx
