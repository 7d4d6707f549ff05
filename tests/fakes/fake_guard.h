// The run guard's controls and timer owner as plain records.
#pragma once

#include <map>
#include <utility>

#include "jobs/run_guard.h"

namespace kvx::test {

class FakeControl : public GuardedControl {
 public:
  void SetEnabled(bool value) override { enabled = value; }
  bool enabled = true;
};

class FakeTimerOwner : public TimerOwner {
 public:
  int SetTimer(int eventId, int periodMs) override {
    running[++lastId] = {eventId, periodMs};
    return lastId;
  }
  void KillTimer(int timerId) override { running.erase(timerId); }

  std::map<int, std::pair<int, int>> running;  // id → (event, period)
  int lastId = 0;
};

}  // namespace kvx::test
