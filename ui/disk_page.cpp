#include "ui/disk_page.h"

#include "ui/dialog_layout.h"

namespace kvx {

CDiskPage::CDiskPage(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : QWidget(parent), shell_(shell), resizeBit_(resizeBit), font_(MeasureDialogFont(DialogFont())) {
  setFont(DialogFont());
}

void CDiskPage::HandDisk(DriveRecord*, AppSettings*) {}

void CDiskPage::RefreshOnTimer() {}

QPushButton* CDiskPage::ExclusiveStartButton() const { return nullptr; }

void CDiskPage::CloseRun() {}

QString CDiskPage::GoesOnAfterExit() const { return {}; }

void CDiskPage::StartRun() {}

bool CDiskPage::LastRunFailed() const { return false; }

void CDiskPage::KeepCompletedRun(std::chrono::system_clock::time_point started) const {
  if (shell_.runCompleted) shell_.runCompleted(*this, started);
}

void CDiskPage::RelayoutControls() { TakeGrowth(); }

void CDiskPage::TakeGrowth() {
  resize.baseWidth += resize.growX;
  resize.baseHeight += resize.growY;
  resize.growX = 0;
  resize.growY = 0;
}

void CDiskPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (resizeBit_ != 0 && (shell_.pendingResize & resizeBit_)) {
    shell_.pendingResize &= ~resizeBit_;
    RelayoutControls();
  }
}

void CDiskPage::Place(QWidget* control, const ControlRect& dialogUnits) const {
  PlaceControl(control, dialogUnits, font_);
}

}  // namespace kvx
