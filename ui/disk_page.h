// What every page of the main window's tab sheet offers the window.
#pragma once

#include <QWidget>

#include <string>

#include "ui/dialog_units.h"
#include "ui/shell_state.h"

namespace kvx {

class CDiskPage : public QWidget {
  Q_OBJECT

 public:
  // resizeBit is the page's pendingResize bit, 0 for a page that never moves.
  CDiskPage(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);

  // Appends the page's text report (UTF-8, lines ending in CR LF).
  virtual void AppendReport(std::string& report);
  // Starts a run as the page's Start button does; pages without a run ignore it.
  virtual void StartRun();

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

  ShellState& shell_;

 private:
  uint32_t resizeBit_;
  DialogFontMetrics font_;
};

}  // namespace kvx
