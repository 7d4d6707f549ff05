// Progress of a long run on standard error: on a terminal one line
// rewritten in place, otherwise (a log, a pipe) one line every 10 seconds;
// nothing with --quiet. Standard output keeps only the report.
#pragma once

#include <chrono>
#include <string>

namespace kvx::cli {

struct ProgressFigures {
  double percent = -1;         // of the run; < 0 unknown
  double bytesPerSecond = -1;  // < 0 none to show
  double elapsedSeconds = 0;
  std::string note;            // what the run does now ("pass 2 of 3"), may be empty
};

// "42.0 %  123.4 MB/s  elapsed 0:01:05  left 0:01:30  pass 2 of 3"; the time
// left follows from percent and elapsed once a run has moved.
std::string ProgressText(const ProgressFigures& figures);

class ProgressLine {
 public:
  // tty: whether standard error is a terminal (isatty decides by default).
  explicit ProgressLine(bool quiet);
  ProgressLine(bool quiet, bool tty);
  // Ends a line left open on the terminal.
  ~ProgressLine();

  // Shows the figures now (terminal) or when 10 seconds have passed since
  // the last line (otherwise).
  void Show(const ProgressFigures& figures);
  // Ends the terminal's line before anything else is written there.
  void Done();

 private:
  bool quiet_;
  bool tty_;
  bool open_ = false;
  std::chrono::steady_clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace kvx::cli
