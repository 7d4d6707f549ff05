#include "platform/device_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kvx {
namespace {

int KindProblem(mode_t mode) {
  if (S_ISBLK(mode) || S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : ENOTBLK;
}

}  // namespace

int DevicePathProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  if (const int problem = KindProblem(st.st_mode)) return problem;
  // The open tells what stat cannot (EACCES, EPERM); O_NONBLOCK keeps it from
  // waiting even if the path was swapped for a FIFO after the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int problem = fstat(fd, &st) == 0 ? KindProblem(st.st_mode) : errno;
  close(fd);
  return problem;
}

}  // namespace kvx
