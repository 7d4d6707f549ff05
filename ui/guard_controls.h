// The run guard's view of real widgets.
#pragma once

#include <QWidget>

#include "jobs/run_guard.h"

namespace kvx {

class GuardedWidget : public GuardedControl {
 public:
  explicit GuardedWidget(QWidget* widget = nullptr) : widget_(widget) {}
  void SetEnabled(bool enabled) override {
    if (widget_) widget_->setEnabled(enabled);
  }

 private:
  QWidget* widget_;
};

}  // namespace kvx
