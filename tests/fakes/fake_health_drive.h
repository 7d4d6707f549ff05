// A drive behind the Health tab's drive interface whose self-test counts
// down by a step at each progress read, then logs its outcome; records the
// commands it was sent. Thread-safe: a run's worker and the test share it.
#pragma once

#include <mutex>
#include <vector>

#include "jobs/health_drive.h"

namespace kvx::test {

class FakeHealthDrive : public HealthDrive {
 public:
  // The reading before any test: an ATA drive that offers what support says.
  explicit FakeHealthDrive(SelfTestSupport support);

  HealthResult Read() override;
  bool ReadSelfTestState(SelfTestState& state) override;
  bool Send(SelfTestCommand command) override;
  int LastError() const override { return 0; }

  // What the next test logs when it ends, and the points of percent each read takes off.
  void SetOutcome(SelfTestStatus status, std::optional<uint64_t> lba = std::nullopt);
  void SetStep(int percent);
  // The countdown stops at remaining percent (0: runs to the end), as a long test would seem.
  void HoldAt(int remaining);
  // Refuses every command.
  void RefuseCommands();
  std::vector<SelfTestCommand> Sent() const;
  int StateReads() const;

 private:
  mutable std::mutex mutex_;
  HealthResult health_;
  SelfTestStatus outcome_ = SelfTestStatus::kPassed;
  std::optional<uint64_t> lba_;
  int step_ = 25;
  int floor_ = 0;
  bool refuses_ = false;
  std::optional<SelfTestKind> running_;
  int remaining_ = 0;
  std::vector<SelfTestCommand> sent_;
  int stateReads_ = 0;
};

}  // namespace kvx::test
