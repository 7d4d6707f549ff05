// What the main window does when a page reports the end of a run: write the
// chosen page's report to the log file once, and say whether to quit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/launch_options.h"

namespace kvx {

// The text report (UTF-8, lines ending in CR LF) of the page with this tab
// index, 0 to 6.
using PageReportBuilder = std::function<std::string(int32_t function)>;

// Creates or truncates the file and writes the bytes; false when the file
// cannot be created or written.
using LogFileWriter = std::function<bool(const std::string& path, std::string_view bytes)>;

struct TestDoneOutcome {
  int result = 0;     // 1 when this end was handled, 0 when one had been before
  bool quit = false;  // the caller now ends the program as its Exit button does
};

// The first call after start-up sets logWritten, writes the report of the
// page options.function names (empty for the pages without one) in GBK to
// options.logPath when that holds at least two characters, and asks to quit
// when "/QUIT" was given; a file that cannot be created is skipped silently.
// Every later call does nothing and returns result 0.
TestDoneOutcome HandleTestDone(LaunchOptions& options, const PageReportBuilder& buildReport,
                               const LogFileWriter& writeFile);

// The log writer of the program: the file at path, created or truncated.
bool WriteLogFile(const std::string& path, std::string_view bytes);

}  // namespace kvx
