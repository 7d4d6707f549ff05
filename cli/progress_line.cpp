#include "cli/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace kvx::cli {

namespace {

constexpr auto kLogInterval = std::chrono::seconds(10);

std::string Clock(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace

std::string ProgressText(const ProgressFigures& f) {
  std::string text;
  char piece[64];
  if (f.percent >= 0) {
    std::snprintf(piece, sizeof piece, "%5.1f %%", std::min(f.percent, 100.0));
    text += piece;
  }
  if (f.bytesPerSecond >= 0) {
    std::snprintf(piece, sizeof piece, "%s%.1f MB/s", text.empty() ? "" : "  ",
                  f.bytesPerSecond / 1e6);
    text += piece;
  }
  text += (text.empty() ? "elapsed " : "  elapsed ") + Clock(f.elapsedSeconds);
  if (f.percent > 0 && f.percent < 100 && f.elapsedSeconds > 0)
    text += "  left " + Clock(f.elapsedSeconds * (100 - f.percent) / f.percent);
  if (!f.note.empty()) text += "  " + f.note;
  return text;
}

ProgressLine::ProgressLine(bool quiet) : ProgressLine(quiet, isatty(STDERR_FILENO) == 1) {}

ProgressLine::ProgressLine(bool quiet, bool tty) : quiet_(quiet), tty_(tty) {}

ProgressLine::~ProgressLine() { Done(); }

void ProgressLine::Show(const ProgressFigures& figures) {
  if (quiet_) return;
  const auto now = std::chrono::steady_clock::now();
  if (tty_) {
    // Carriage return, the line, and the rest of a longer old line erased.
    std::fprintf(stderr, "\r%s\033[K", ProgressText(figures).c_str());
    std::fflush(stderr);
    open_ = true;
    return;
  }
  if (shown_ && now - last_ < kLogInterval) return;
  shown_ = true;
  last_ = now;
  std::fprintf(stderr, "%s\n", ProgressText(figures).c_str());
}

void ProgressLine::Done() {
  if (!open_) return;
  std::fputc('\n', stderr);
  open_ = false;
}

}  // namespace kvx::cli
