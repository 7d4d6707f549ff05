#include "app/result_log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/stop_signals.h"
#include "text/gbk_text.h"

namespace kvx {
namespace {

constexpr size_t kMinLogPathLength = 2;
// Attempts at an unused temporary name before giving up with EEXIST.
constexpr int kTempNameAttempts = 100;

// Waits until fd takes bytes again; 0, or EINTR when a stop signal came
// first (it stays on stopFd for the event loop).
int WaitForRoom(int fd, int stopFd) {
  pollfd watched[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
  while (poll(watched, stopFd >= 0 ? 2 : 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return (watched[1].revents & POLLIN) ? EINTR : 0;
}

// Writes every byte, then closes fd; 0 or the first errno. A non-blocking
// fd waits for room through WaitForRoom.
int WriteAndClose(int fd, std::string_view bytes, bool sync, int stopFd = -1) {
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0)
      bytes.remove_prefix(static_cast<size_t>(n));
    else if (n == 0)
      error = EIO;
    else if (errno == EAGAIN)
      error = WaitForRoom(fd, stopFd);
    else if (errno != EINTR)
      error = errno;
  }
  if (error == 0 && sync && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// A new file in dir, mode 0666 less the umask; -1 with errno on failure.
int CreateBeside(const std::filesystem::path& dir, std::string& tempPath) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    tempPath = (dir / (".kvxlog-" + std::to_string(getpid()) + "-" + std::to_string(attempt))).string();
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The replacement keeps the report's owner and mode; filesystems that keep
// neither (vfat) refuse with EPERM, which is no failure of the log.
int KeepOwnerAndMode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) return errno;
  if (fchmod(fd, old.st_mode & 07777) != 0 && errno != EPERM) return errno;
  return 0;
}

// A FIFO's open would wait for a reader, and its writes for room: neither
// may block the program, so the open does not wait and the writes wait
// only as long as no stop signal comes.
int WriteDirectly(const std::string& path, std::string_view bytes, int stopFd) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  return WriteAndClose(fd, bytes, false, stopFd);
}

// WriteLogFile's work; 0 or the errno of the failure.
int ReplaceLogFile(const std::string& path, std::string_view bytes, int stopFd) {
  struct stat old {};
  const bool exists = stat(path.c_str(), &old) == 0;
  std::filesystem::path target = path;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    // A device or FIFO holds no report to keep, and must not be replaced.
    if (!S_ISREG(old.st_mode)) return WriteDirectly(path, bytes, stopFd);
    // A report made read-only stays; through a symbolic link, the file it
    // names is replaced, not the link.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    std::error_code failed;
    std::filesystem::path real = std::filesystem::canonical(path, failed);
    if (!failed) target = std::move(real);
  }
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";

  std::string temp;
  const int fd = CreateBeside(dir, temp);
  if (fd < 0) return errno;
  int error = exists ? KeepOwnerAndMode(fd, old) : 0;
  if (error != 0)
    close(fd);
  else
    error = WriteAndClose(fd, bytes, true);
  if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

}  // namespace

TestDoneOutcome HandleTestDone(LaunchOptions& options, const PageReportBuilder& buildReport,
                               const LogFileWriter& writeFile, bool runFailed,
                               bool trouble) {
  if (options.logWritten) return {};
  options.logWritten = true;
  TestDoneOutcome outcome{1, options.quitAfterRun};
  if (options.logPath.size() >= kMinLogPathLength) {
    std::string report;
    if (options.function >= 0) report = buildReport(options.function);
    errno = 0;
    if (!writeFile(options.logPath, Utf8ToGbk(report))) outcome.logError = errno ? errno : EIO;
  }
  if (runFailed || outcome.logError != 0)
    outcome.exitStatus = kExitFailed;
  else if (trouble)
    outcome.exitStatus = kExitTrouble;
  return outcome;
}

bool WriteLogFile(const std::string& path, std::string_view bytes) {
  const int error = ReplaceLogFile(path, bytes, StopSignalPipe());
  errno = error;
  return error == 0;
}

std::string LogErrorText(const std::string& path, int error) {
  struct stat st {};
  if (error == ENXIO && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return "no reader";
  return std::strerror(error);
}

}  // namespace kvx
