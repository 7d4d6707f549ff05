// What the main window shares with every page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "jobs/history_record.h"
#include "platform/disk_system.h"
#include "text/launch_options.h"
#include "ui/guard_controls.h"

class QWidget;

namespace kvx {

class CDiskPage;
struct DriveRecord;

// The pendingResize bits of the resizable pages.
enum PageResizeBit : uint32_t {
  kResizeBenchmark = 1,
  kResizeInfo = 2,
  kResizeHealth = 4,
  kResizeErrorScan = 8,
  kResizeDiskMonitor = 16,
  kResizeErase = 64,
  kResizeFileBenchmark = 256,
  kResizeFolderUsage = 512,
  kResizeProfiles = 1024,
  kResizeHistory = 2048,
};

// The client size a page's controls are laid out for, and the growth
// still to apply to them.
struct PageResizeState {
  int baseWidth = 0;
  int baseHeight = 0;
  int growX = 0;
  int growY = 0;
};

struct ShellState {
  QWidget* mainWindow = nullptr;
  // The main window's handling of the end of a run: 1 when handled, 0 when
  // an earlier end was.
  std::function<int()> testDone;
  uint32_t pendingResize = 0;
  // The Start buttons of the disk tests that the run guard keeps apart,
  // stored by the main window's disk hand-over.
  GuardedWidgets exclusiveStarts;
  LaunchOptions* options = nullptr;
  bool firstSizeSeen = false;
  int minClientWidth = 0;
  int minClientHeight = 0;
  int lastClientWidth = 0;
  int lastClientHeight = 0;
  LaunchOptions launch;
  // The machine's disks, for pages that look at volumes or open a disk to write.
  DiskSystem* system = nullptr;
  // What the history keeps of a drive, read now; unset where the program
  // keeps no history.
  std::function<DriveHistory(const DriveRecord& drive)> loadHistory;
  // A page's run that began at started has completed: the window keeps it
  // in the history. Unset where nothing keeps it.
  std::function<void(const CDiskPage& page, std::chrono::system_clock::time_point started)> runCompleted;
};

}  // namespace kvx
