// The exclusive-test guard: while a disk test runs, the main window's Exit
// button and disk selector, its 60-second refresh and the other disk
// tests' Start buttons are held, and the power scheme does not throttle.
// Process-wide; called on the interface thread.
#pragma once

#include <span>

namespace kvx {

constexpr int kRefreshTimerId = 4;
constexpr int kRefreshPeriodMs = 60000;

// A control the guard enables and disables; the window code wraps its
// widgets in it.
class GuardedControl {
 public:
  virtual ~GuardedControl() = default;
  virtual void SetEnabled(bool enabled) = 0;
};

// The window that owns the refresh timer.
class TimerOwner {
 public:
  virtual ~TimerOwner() = default;
  // Starts a periodic timer for eventId; the id to kill it with, 0 on failure.
  virtual int SetTimer(int eventId, int periodMs) = 0;
  virtual void KillTimer(int timerId) = 0;
};

// The Start buttons of the disk tests the guard keeps apart.
using StartButtonList = std::span<GuardedControl* const>;

// Stores the main window's controls and starts the refresh timer; the
// window calls it once, a test again with its own (or null) controls.
void RegisterMainControls(TimerOwner* mainWindow, GuardedControl* exitButton,
                          GuardedControl* diskSelector);
// Disables the Exit button and the disk selector and, unless keepRefresh,
// stops the refresh timer.
void LockMainControls(bool keepRefresh);
// Enables them again and, unless keepRefresh, starts a fresh refresh timer.
void UnlockMainControls(bool keepRefresh);
// Disables (locked) or enables the disk selector alone.
void LockDiskSelector(bool locked);

// Locks the main controls with the refresh stopped, disables the Start
// buttons and switches to the full-power scheme where allowed;
// powerSchemeSwitched tells EndExclusiveTest whether to restore.
void BeginExclusiveTest(bool& powerSchemeSwitched, StartButtonList startButtons);
// Undoes BeginExclusiveTest; calling it twice has no further effect.
void EndExclusiveTest(bool powerSchemeSwitched, StartButtonList startButtons);

}  // namespace kvx
