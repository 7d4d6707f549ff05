#include "jobs/run_guard.h"

#include "jobs/power_scheme.h"

namespace kvx {

namespace {

struct GuardState {
  TimerOwner* mainWindow = nullptr;
  GuardedControl* exitButton = nullptr;
  GuardedControl* diskSelector = nullptr;
  int refreshTimerId = 0;  // 0 = no refresh timer running
};
GuardState gGuard;

void Enable(GuardedControl* control, bool enabled) {
  if (control) control->SetEnabled(enabled);
}

void EnableStartButtons(StartButtonList buttons, bool enabled) {
  for (GuardedControl* button : buttons) Enable(button, enabled);
}

void StopRefresh() {
  if (gGuard.mainWindow && gGuard.refreshTimerId != 0)
    gGuard.mainWindow->KillTimer(gGuard.refreshTimerId);
  gGuard.refreshTimerId = 0;
}

// A timer started again replaces the running one, so a second unlock
// never leaves two refreshes behind.
void StartRefresh() {
  StopRefresh();
  if (gGuard.mainWindow)
    gGuard.refreshTimerId = gGuard.mainWindow->SetTimer(kRefreshTimerId, kRefreshPeriodMs);
}

}  // namespace

void RegisterMainControls(TimerOwner* mainWindow, GuardedControl* exitButton,
                          GuardedControl* diskSelector) {
  gGuard = GuardState{mainWindow, exitButton, diskSelector, 0};
  StartRefresh();
}

void LockMainControls(bool keepRefresh) {
  Enable(gGuard.exitButton, false);
  Enable(gGuard.diskSelector, false);
  if (!keepRefresh) StopRefresh();
}

void UnlockMainControls(bool keepRefresh) {
  Enable(gGuard.exitButton, true);
  Enable(gGuard.diskSelector, true);
  if (!keepRefresh) StartRefresh();
}

void LockDiskSelector(bool locked) { Enable(gGuard.diskSelector, !locked); }

void BeginExclusiveTest(bool& powerSchemeSwitched, StartButtonList buttons) {
  LockMainControls(false);
  EnableStartButtons(buttons, false);
  powerSchemeSwitched = PrepareFullPowerScheme();
  if (powerSchemeSwitched) ApplyFullPowerScheme();
}

void EndExclusiveTest(bool powerSchemeSwitched, StartButtonList buttons) {
  UnlockMainControls(false);
  EnableStartButtons(buttons, true);
  if (powerSchemeSwitched) RestorePowerScheme();
}

}  // namespace kvx
