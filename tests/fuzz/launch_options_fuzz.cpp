// The command line of an unattended run and the result log written at the
// end of its first run, into memory.
//
// Input: the command line up to the first NUL byte; after it, the text the
// page's report builder returns (any bytes, also invalid UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/result_log.h"
#include "tests/fuzz/fuzz_check.h"
#include "app/page_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using fuzz::Require;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string commandLine(input.substr(0, nul));
  const std::string report(nul == std::string_view::npos ? std::string_view()
                                                         : input.substr(nul + 1));

  LaunchOptions options = ParseProgramOptions(commandLine);
  Require(options.logPath.size() <= kMaxLogPathLength, "the log path is cut to its limit");
  Require(options.function >= -1 && options.function < kPageCount, "the function is a tab or none");
  Require(!options.logWritten, "nothing is written before a run ends");

  int builds = 0, writes = 0;
  const auto build = [&](int32_t function) {
    Require(function >= 0 && function <= 6, "only the pages with a report are asked for one");
    ++builds;
    return report;
  };
  const auto write = [&](const std::string& path, std::string_view bytes) {
    Require(path == options.logPath, "the log goes to the path given");
    Require(bytes.size() <= 2 * report.size(), "a GBK character is at most two bytes");
    ++writes;
    return true;
  };
  const TestDoneOutcome first = HandleTestDone(options, build, write);
  Require(first.result == 1 && first.quit == options.quitAfterRun, "the first end is handled");
  Require(writes == (options.logPath.size() >= 2 ? 1 : 0), "the log is written once with a path");
  const TestDoneOutcome second = HandleTestDone(options, build, write);
  Require(second.result == 0 && !second.quit && builds <= 1 && writes <= 1,
          "a later end does nothing");
  return 0;
}
