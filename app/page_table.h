// The tabs of the main window, one row each carrying every fact of the tab:
// a new tab is its own files plus one row here. The window, the switch
// parser, the result log, --help and the tests read their tables from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <QJsonObject>

#include "text/launch_options.h"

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
  kPageProfiles,
  kPageHistory,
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
  // "/FUNCTION:" + keyword chooses the page; the keywords are tested in
  // switchOrder, so of several present the latest in that order wins.
  const char* keyword;
  int switchOrder;
  // The test's name in its JSON document and as a korvex command.
  const char* test;
  const char* caption;  // UTF-8
  const char* icon;     // resource path of the tab picture
  CDiskPage* (*make)(ShellState& shell, uint32_t resizeBit);
  // The resize policy: the page's pendingResize bit, 0 for a page that
  // never moves.
  uint32_t resizeBit;
  UnattendedEnd unattendedEnd;
  // Whether "/START" starts the page's run.
  bool startSwitch;
  // The serializers of the page's result: its text report (UTF-8, CR LF
  // lines; the clipboard), null for a page without one; whether "/LOG:"
  // writes that report; its JSON; whether what it found says the drive is
  // in trouble (null for a test that cannot find any).
  std::string (*textReport)(const CDiskPage& page);
  bool logged;
  QJsonObject (*jsonReport)(const CDiskPage& page);
  bool (*driveInTrouble)(const CDiskPage& page);
};

// Every tab in tab order.
std::span<const PageRow> PageTable();

// The "/FUNCTION:" keywords in the order the parser tests them.
std::span<const PageKeyword> PageKeywords();

// The switch that chooses the page with this tab index ("/FUNCTION:INFO");
// empty for an index without one.
std::string_view FunctionSwitch(int32_t function);

// The pendingResize bits of every page that moves.
uint32_t AllResizeBits();

// The options of a command line, with the table's keywords.
LaunchOptions ParseProgramOptions(const std::string& commandLine);

// The switches part of --help: the pages and which of them /START starts.
std::string SwitchesHelp();

}  // namespace kvx
