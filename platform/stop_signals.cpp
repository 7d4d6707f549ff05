#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <string>

namespace kvx {
namespace {

int gPipe[2] = {-1, -1};
int gExitStatus = 1;
std::atomic<bool> gDeferred{false};
// The messages are made when the handlers are installed: strsignal and
// string building are not safe inside a handler.
std::string gMessages[3];

std::string& MessageSlot(int signal) {
  return gMessages[signal == SIGINT ? 0 : signal == SIGTERM ? 1 : 2];
}

void OnStopSignal(int signal) {
  const int saved = errno;
  if (!gDeferred.load()) {
    const std::string& message = MessageSlot(signal);
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, message.data(), message.size());
    _exit(gExitStatus);
  }
  const unsigned char byte = static_cast<unsigned char>(signal);
  // Async-signal-safe; a full pipe already holds a request to stop.
  [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

int WatchStopSignals(int exitStatus) {
  if (gPipe[0] >= 0) return gPipe[0];
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return -1;
  }
  gExitStatus = exitStatus;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    MessageSlot(signal) = std::string("Korvex Pro: stopped by ") + strsignal(signal) + "\n";
    sigaction(signal, &action, nullptr);
  }
  return gPipe[0];
}

void DeferStopSignals() { gDeferred.store(true); }

int StopSignalPipe() { return gPipe[0]; }

int TakeStopSignal(int fd) {
  unsigned char byte = 0;
  return read(fd, &byte, 1) == 1 ? byte : 0;
}

}  // namespace kvx
