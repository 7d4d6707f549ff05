// The command-line switches of an unattended run and their parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kvx {

// The longest log path kept; the rest of a longer path is cut off.
inline constexpr size_t kMaxLogPathLength = 259;

struct LaunchOptions {
  int32_t diskIndex = -1;   // "/DISK:"; -1 = not given
  int32_t function = -1;    // "/FUNCTION:" page index; -1 = not given
  bool unknownFunction = false;  // "/FUNCTION:" given, naming no page
  int32_t startRun = 0;     // "/START"
  bool quitAfterRun = false;  // "/QUIT"
  bool startHidden = false;   // "/MINIMIZE"
  bool logWritten = false;    // set by the first end of a run
  std::string logPath;        // "/LOG:", at most kMaxLogPathLength bytes

  bool operator==(const LaunchOptions&) const = default;
};

// A "/FUNCTION:" keyword and the tab index it chooses.
struct PageKeyword {
  std::string_view keyword;  // "/FUNCTION:INFO", in upper case
  int32_t function;
};

// The options of a whole command line (program path and arguments). Never
// fails: switches are found anywhere in the line, in any letter case.
// keywords are tested in their order, so the latest one present wins.
LaunchOptions ParseLaunchOptions(const std::string& commandLine,
                                 std::span<const PageKeyword> keywords);

// The command line to parse: the arguments joined with single blanks. The
// program path is left out: written with slashes, it could hold a switch's
// letters ("/opt/start/korvexpro").
std::string JoinCommandLine(int argc, char** argv);

}  // namespace kvx
