#include "tests/fakes/fake_health_drive.h"

#include <algorithm>

namespace kvx::test {

FakeHealthDrive::FakeHealthDrive(SelfTestSupport support) {
  health_ = HealthFromAttributes({{9, 100, 100, 0, 4660, 4660}});
  health_.model = "KVX FAKE DISK";
  health_.logs.queried = true;
  health_.logs.support = support;
  health_.logs.selfTestLogRead = true;
  health_.logs.errorLog = ErrorLog{};
}

HealthResult FakeHealthDrive::Read() {
  std::lock_guard lock(mutex_);
  HealthResult result = health_;
  result.logs.state.running = running_.has_value();
  result.logs.state.remainingPercent = running_ ? remaining_ : 0;
  ApplyDriveLogs(result, result.logs);
  return result;
}

bool FakeHealthDrive::ReadSelfTestState(SelfTestState& state) {
  std::lock_guard lock(mutex_);
  ++stateReads_;
  if (running_ && remaining_ > floor_) {
    remaining_ = std::max(floor_, remaining_ - step_);
    if (remaining_ <= 0) {
      SelfTestEntry entry{*running_, false, outcome_, 0, 4660, SelfTestFailed(outcome_) ? lba_ : std::nullopt};
      health_.logs.selfTests.insert(health_.logs.selfTests.begin(), entry);
      running_.reset();
    }
  }
  state = {};
  state.running = running_.has_value();
  state.remainingPercent = running_ ? remaining_ : 0;
  if (!running_) state.lastStatus = health_.logs.selfTests.empty() ? SelfTestStatus::kPassed
                                                                   : health_.logs.selfTests.front().status;
  return true;
}

bool FakeHealthDrive::Send(SelfTestCommand command) {
  std::lock_guard lock(mutex_);
  sent_.push_back(command);
  if (refuses_) return false;
  if (command == SelfTestCommand::kAbort) {
    if (running_) {
      SelfTestEntry entry{*running_, false, SelfTestStatus::kAborted, remaining_, 4660, std::nullopt};
      health_.logs.selfTests.insert(health_.logs.selfTests.begin(), entry);
      running_.reset();
    }
    return true;
  }
  running_ = KindOf(command);
  remaining_ = 100;
  return true;
}

void FakeHealthDrive::SetOutcome(SelfTestStatus status, std::optional<uint64_t> lba) {
  std::lock_guard lock(mutex_);
  outcome_ = status;
  lba_ = lba;
}

void FakeHealthDrive::SetStep(int percent) {
  std::lock_guard lock(mutex_);
  step_ = percent;
}

void FakeHealthDrive::HoldAt(int remaining) {
  std::lock_guard lock(mutex_);
  floor_ = remaining;
}

void FakeHealthDrive::RefuseCommands() {
  std::lock_guard lock(mutex_);
  refuses_ = true;
}

std::vector<SelfTestCommand> FakeHealthDrive::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

int FakeHealthDrive::StateReads() const {
  std::lock_guard lock(mutex_);
  return stateReads_;
}

}  // namespace kvx::test
