// The run guard's view of real widgets.
#pragma once

#include <QWidget>

#include <vector>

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

// A list of widgets as the guard's list of controls.
class GuardedWidgets {
 public:
  void Assign(const std::vector<QWidget*>& widgets) {
    widgets_.clear();
    for (QWidget* w : widgets) widgets_.emplace_back(w);
    controls_.clear();
    for (GuardedWidget& w : widgets_) controls_.push_back(&w);
  }
  StartButtonList controls() const { return controls_; }

 private:
  std::vector<GuardedWidget> widgets_;
  std::vector<GuardedControl*> controls_;
};

}  // namespace kvx
