// What every page of the main window's tab sheet offers the window.
#pragma once

#include <QWidget>

#include <string>

#include "ui/dialog_units.h"
#include "ui/shell_state.h"

class QPushButton;

namespace kvx {

struct AppSettings;
struct DriveRecord;

class CDiskPage : public QWidget {
  Q_OBJECT

 public:
  // resizeBit is the page's pendingResize bit, 0 for a page that never moves.
  CDiskPage(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);

  // The main window's hand-over of the selected disk and the settings, at
  // start-up and on every change of the disk selector; both outlive the
  // page's use of them.
  virtual void HandDisk(DriveRecord* disk, AppSettings* settings);
  // The main window's 60-second refresh (not while a guarded test runs).
  virtual void RefreshOnTimer();
  // The Start button that the run guard disables while another disk test
  // runs; null for the pages it leaves alone.
  virtual QPushButton* ExclusiveStartButton() const;

  // The closing path: a running run is stopped, its workers joined and
  // what it holds (the power scheme) given back; afterwards the page
  // starts and reports nothing. Called from the event loop.
  virtual void CloseRun();
  // What goes on by itself after the program ends (a drive's own test), for
  // the user who exits now; empty for most pages.
  virtual QString GoesOnAfterExit() const;

  // Starts a run as the page's Start button does; pages without a run ignore it.
  virtual void StartRun();
  // Whether the page's last run ended in failure (a read error, a refusal);
  // an unattended run then exits with a failure status.
  virtual bool LastRunFailed() const;

  // Applies resize.growX/growY to the page's controls (MoveByGrowth), then
  // adds the growth to the base size.
  virtual void RelayoutControls();

  PageResizeState resize;
  uint32_t resizeBit() const { return resizeBit_; }

 protected:
  // Follows a resize that happened while the page was hidden.
  void showEvent(QShowEvent* event) override;

  // Places a control at its template rectangle in dialog units.
  void Place(QWidget* control, const ControlRect& dialogUnits) const;
  // Adds the growth to the base size; the end of every RelayoutControls.
  void TakeGrowth();
  // Tells the window that the page's run, begun at started, completed (its
  // result is the page's report now).
  void KeepCompletedRun(std::chrono::system_clock::time_point started) const;

  ShellState& shell_;

 private:
  uint32_t resizeBit_;
  DialogFontMetrics font_;
};

}  // namespace kvx
