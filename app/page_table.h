// The tabs of the main window, one row each: a new tab is its own files
// plus one row here.
#pragma once

#include <cstdint>
#include <span>

namespace kvx {

class CDiskPage;
struct ShellState;

// Tab indexes of the pages; "/FUNCTION:" names them by these numbers.
enum PageIndex {
  kPageBenchmark = 0,
  kPageInfo,
  kPageHealth,
  kPageErrorScan,
  kPageFolderUsage,
  kPageErase,
  kPageFileBenchmark,
  kPageDiskMonitor,
  kPageAam,
  kPageCount
};

// How a page's run ends with nobody at the window ("/QUIT" without a display).
enum class UnattendedEnd {
  kNever,       // it runs until stopped, asks its user, or has no run yet
  kAtHandOver,  // no run: its report is ready when it gets the disk
  kAfterStart,  // its run, begun by "/START", ends by itself
};

struct PageRow {
  PageIndex index;
  const char* caption;  // UTF-8
  const char* icon;     // resource path of the tab picture
  CDiskPage* (*make)(ShellState& shell, uint32_t resizeBit);
  // The page's pendingResize bit; 0 for a page that never moves.
  uint32_t resizeBit;
  UnattendedEnd unattendedEnd;
  // Whether "/START" starts the page's run.
  bool startSwitch;
};

// Every tab in tab order.
std::span<const PageRow> PageTable();

}  // namespace kvx
