// What the main window gives a page under test: its Exit button and disk
// selector registered with the run guard for as long as the object lives,
// the other disk tests' Start buttons, the resources, messages on standard
// error, and a power scheme that never touches this machine's governors.
#pragma once

#include <QComboBox>
#include <QPushButton>

#include <array>

#include "app/resources.h"
#include "jobs/power_scheme.h"
#include "jobs/run_guard.h"
#include "ui/guard_controls.h"
#include "ui/message_box.h"

namespace kvx::test {

class MainWindowStandIn {
 public:
  // otherStartCount: how many of the other Start buttons the page's guard holds (1 or 2).
  explicit MainWindowStandIn(int otherStartCount = 2) : count_(otherStartCount) {
    InitResources();
    SetUnattended(true);
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
    RegisterMainControls(nullptr, &exitGuard_, &comboGuard_);
  }
  ~MainWindowStandIn() { RegisterMainControls(nullptr, nullptr, nullptr); }
  MainWindowStandIn(const MainWindowStandIn&) = delete;
  MainWindowStandIn& operator=(const MainWindowStandIn&) = delete;

  QPushButton* otherStart(int k) { return &otherStarts_[k]; }
  // The Exit button, the selector and the other Start buttons are held…
  bool Held() const { return AllEnabled(false); }
  // …or all given back.
  bool Released() const { return AllEnabled(true); }

 private:
  bool AllEnabled(bool enabled) const {
    bool all = exitButton_.isEnabled() == enabled && combo_.isEnabled() == enabled;
    for (int k = 0; k < count_; ++k) all = all && otherStarts_[k].isEnabled() == enabled;
    return all;
  }

  int count_;
  QPushButton exitButton_;
  QComboBox combo_;
  std::array<QPushButton, 2> otherStarts_;
  GuardedWidget exitGuard_{&exitButton_};
  GuardedWidget comboGuard_{&combo_};
};

}  // namespace kvx::test
