// What the main window does when a page reports the end of a run: write the
// chosen page's report to the log file once, and say whether to quit and
// with which exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "jobs/exit_status.h"
#include "text/launch_options.h"

namespace kvx {

// The text report (UTF-8, lines ending in CR LF) of the page with this tab
// index; empty for a page without one.
using PageReportBuilder = std::function<std::string(int32_t function)>;

// Writes the bytes as the whole file at path; false when it cannot, with
// the reason in errno.
using LogFileWriter = std::function<bool(const std::string& path, std::string_view bytes)>;

struct TestDoneOutcome {
  int result = 0;     // 1 when this end was handled, 0 when one had been before
  bool quit = false;  // the caller now ends the program as its Exit button does
  int logError = 0;   // errno of a log that could not be written; 0 otherwise
  // kExitFailed after a failed run or log, else kExitTrouble when the run
  // found the drive in trouble.
  ExitStatus exitStatus = kExitDone;
};

// The first call after start-up sets logWritten, writes the report of the
// page options.function names in GBK to
// options.logPath when that holds at least two characters, and asks to quit
// when "/QUIT" was given; a log that cannot be written is reported in
// logError. runFailed: the run that ended failed; trouble: what it found
// says the drive is in trouble. Every later call does
// nothing and returns result 0.
TestDoneOutcome HandleTestDone(LaunchOptions& options, const PageReportBuilder& buildReport,
                               const LogFileWriter& writeFile, bool runFailed = false,
                               bool trouble = false);

// The log writer of the program: the bytes go to a new file beside path,
// which then replaces path, so a failed write leaves an older report whole.
// A path that is a device or FIFO (/dev/stdout) is written directly and
// never waits for good: a FIFO without a reader fails at once (ENXIO), and
// a write waiting for room gives up when a stop signal arrives (EINTR).
// False on failure, with errno kept (EISDIR for a directory).
bool WriteLogFile(const std::string& path, std::string_view bytes);

// Why the log at path could not be written, for a person: "no reader" for
// a FIFO nobody reads, otherwise the system's text for error.
std::string LogErrorText(const std::string& path, int error);

}  // namespace kvx
