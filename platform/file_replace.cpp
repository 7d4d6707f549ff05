#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace kvx {
namespace {

constexpr int kNameAttempts = 16;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A new file of a fresh name beside name, which it sets; -1 with errno on failure.
int CreateTemporary(int folder, const std::string& name, std::string& temporary) {
  std::random_device entropy;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", entropy(), entropy());
    temporary = "." + name + suffix;
    const int fd = openat(folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool ReplaceFileIn(int folder, const std::string& name, std::string_view bytes,
                   std::optional<mode_t> mode) {
  std::string temporary;
  const int fd = CreateTemporary(folder, name, temporary);
  if (fd < 0) return false;
  bool done = (!mode || fchmod(fd, *mode) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = done ? 0 : errno;
  if (close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
  }
  fsync(folder);  // the rename lasts only once the folder is on disk
  return true;
}

}  // namespace kvx
