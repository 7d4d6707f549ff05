#include "cli/cli_run.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "jobs/exit_status.h"
#include "jobs/history_json.h"
#include "jobs/history_keeper.h"
#include "platform/stop_signals.h"

namespace kvx::cli {

namespace detail {

int MakeDoneFd() { return eventfd(0, EFD_CLOEXEC); }

void SignalDone(int fd) {
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CloseFd(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace detail

int WaitForWorker(int doneFd, std::stop_source& stop) {
  // From here a stop signal no longer ends the process: the worker is
  // asked to stop, so what it holds is given back.
  DeferStopSignals();
  const int signalFd = StopSignalPipe();
  int signal = 0;
  for (;;) {
    pollfd fds[2] = {{doneFd, POLLIN, 0}, {signal ? -1 : signalFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (fds[1].revents) {
      signal = TakeStopSignal(signalFd);
      if (signal) stop.request_stop();
    }
  }
  return signal;
}

bool PrintOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "korvex: cannot write the report: %s\n", std::strerror(errno));
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

namespace {

// Keeps a completed run of a disk in the history, its regressions added to
// the document; what regressed is told on standard error, and a history
// that cannot be written does not fail the run.
void KeepInHistory(const RunReport& report, QJsonObject& document) {
  if (report.end != RunEnd::kCompleted || !report.drive || !KeptInHistory(report.test)) return;
  const int command = static_cast<int>(report.command.size());
  std::string error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::OpenDefault(error);
  if (!store) {
    std::fprintf(stderr, "korvex %.*s: the run is not kept: %s\n", command, report.command.data(),
                 error.c_str());
    return;
  }
  const KeptRun kept = KeepRun(*store, IdentityOf(*report.drive), document);
  if (!kept.stored)
    std::fprintf(stderr, "korvex %.*s: the run is not kept: %s\n", command, report.command.data(),
                 store->LastError().c_str());
  for (const Regression& r : kept.regressions)
    std::fprintf(stderr, "korvex %.*s: warning: %s\n", command, report.command.data(),
                 RegressionMessage(r).toUtf8().constData());
}

}  // namespace

int FinishRun(const CommonOptions& options, const RunReport& report, const QJsonObject& result,
              const std::string& textReport) {
  QJsonObject document = ReportDocument(
      {report.test, report.drive, report.started, report.ended, RunEndName(report.end),
       report.error.errnum, report.error.context},
      result);
  KeepInHistory(report, document);
  bool written;
  if (options.json) {
    written = PrintOut(JsonBytes(document));
  } else {
    std::string text;
    text.reserve(textReport.size());
    for (size_t k = 0; k < textReport.size(); ++k)
      if (!(textReport[k] == '\r' && k + 1 < textReport.size() && textReport[k + 1] == '\n'))
        text += textReport[k];
    written = PrintOut(text);
  }
  const int command = static_cast<int>(report.command.size());
  if (report.signal) {
    std::fprintf(stderr, "korvex %.*s: stopped by %s\n", command, report.command.data(),
                 strsignal(report.signal));
  } else if (report.end != RunEnd::kCompleted) {
    std::string why = report.error.context;
    if (report.error.errnum)
      why += (why.empty() ? "" : ": ") + std::string(std::strerror(report.error.errnum));
    if (why.empty()) why = std::string(RunEndName(report.end));
    std::fprintf(stderr, "korvex %.*s: %s\n", command, report.command.data(), why.c_str());
  }
  if (!written) return kExitFailed;
  return ExitStatusOf(report.end, report.trouble);
}

}  // namespace kvx::cli
