#include "jobs/run_host.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>

#include "jobs/power_scheme.h"
#include "jobs/worker_thread.h"

namespace kvx {

namespace {

void EnableAll(StartButtonList controls, bool enabled) {
  for (GuardedControl* control : controls)
    if (control) control->SetEnabled(enabled);
}

bool HoldsPowerScheme(RunGuard guard) {
  return guard == RunGuard::kExclusive || guard == RunGuard::kLockWithPowerScheme;
}

}  // namespace

RunHost::RunHost(QObject* page, std::function<void(bool running)> showRunning)
    : page_(page), showRunning_(std::move(showRunning)) {}

RunHost::~RunHost() { Close(); }

void RunHost::Begin(RunGuard guard, bool& powerSchemeSwitched, StartButtonList startButtons) {
  if (state_ == RunState::kClosed) return;
  guard_ = guard;
  powerSchemeSwitched_ = &powerSchemeSwitched;
  startButtons_.assign(startButtons.begin(), startButtons.end());
  state_ = RunState::kRunning;
  startedAt_ = std::chrono::system_clock::now();
  switch (guard) {
    case RunGuard::kExclusive:
      BeginExclusiveTest(powerSchemeSwitched, startButtons_);
      break;
    case RunGuard::kLockWithPowerScheme:
      LockMainControls(true);
      EnableAll(startButtons_, false);
      powerSchemeSwitched = PrepareFullPowerScheme();
      if (powerSchemeSwitched) ApplyFullPowerScheme();
      break;
    case RunGuard::kLock:
      LockMainControls(true);
      break;
    case RunGuard::kTestsApart:
      LockDiskSelector(true);
      EnableAll(startButtons_, false);
      break;
    case RunGuard::kNone:
      break;
  }
}

bool RunHost::BeginRun(RunGuard guard, bool& powerSchemeSwitched, StartButtonList startButtons) {
  if (state_ != RunState::kIdle) return false;
  WaitForStoppedWorkers();
  if (state_ != RunState::kIdle) return false;
  stop_ = std::stop_source();
  ++runNumber_;
  stopAsked_ = false;
  Begin(guard, powerSchemeSwitched, startButtons);
  if (showRunning_) showRunning_(true);
  return true;
}

void RunHost::StopRun() {
  if (state_ != RunState::kRunning) return;
  stopAsked_ = true;
  stop_.request_stop();
  End();
}

bool RunHost::DeliversSnapshots(unsigned run) const {
  return run == runNumber_ && !stopAsked_ && state_ == RunState::kRunning;
}

void RunHost::EndRunOf(unsigned run) {
  if (run == runNumber_ && state_ == RunState::kRunning) End();
}

void RunHost::Post(std::function<void()> fn) {
  if (closing_) return;
  // Qt's queue orders what the worker built before the page's call, but Qt
  // is not instrumented: this step shows the same order to ThreadSanitizer.
  posted_.fetch_add(1, std::memory_order_release);
  QMetaObject::invokeMethod(page_, [fn = std::move(fn), this] {
    posted_.load(std::memory_order_acquire);
    if (!closing_) fn();
  }, Qt::QueuedConnection);
}

void RunHost::End() {
  if (state_ == RunState::kClosed) return;
  const bool wasRunning = state_ == RunState::kRunning;
  state_ = RunState::kIdle;
  if (wasRunning && showRunning_) showRunning_(false);
  switch (guard_) {
    case RunGuard::kExclusive:
      EndExclusiveTest(*powerSchemeSwitched_, startButtons_);
      break;
    case RunGuard::kLockWithPowerScheme:
      UnlockMainControls(true);
      EnableAll(startButtons_, true);
      if (*powerSchemeSwitched_) RestorePowerScheme();
      break;
    case RunGuard::kLock:
      UnlockMainControls(true);
      break;
    case RunGuard::kTestsApart:
      LockDiskSelector(false);
      EnableAll(startButtons_, true);
      break;
    case RunGuard::kNone:
      break;
  }
  if (workers_.empty() && onWorkersGone_) onWorkersGone_();
}

void RunHost::StartWorker(std::function<void()> body, WorkerPriority priority) {
  if (state_ == RunState::kClosed) return;
  WorkerSlot& slot = workers_.emplace_back();
  slot.id = ++lastWorkerId_;
  slot.thread = StartWorkerThread([this, body = std::move(body), id = slot.id, done = &slot.done] {
    body();
    QMetaObject::invokeMethod(page_, [this, id] { OnWorkerGone(id); }, Qt::QueuedConnection);
    done->store(true);
  }, priority);
}

void RunHost::RequestStop() {
  stop_.request_stop();
}

void RunHost::WaitForStoppedWorkers() {
  // Only the workers' answers are handled meanwhile; clicks wait their turn.
  while (WorkerAlive()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A worker posts its outcome before it leaves: what it posted last is
  // handled now, before the caller prepares a new run.
  QCoreApplication::sendPostedEvents(page_, QEvent::MetaCall);
  JoinAll();
}

void RunHost::Close() {
  if (state_ == RunState::kClosed) return;
  closing_ = true;
  // The program may end during a run: the machine must not keep the
  // test's power scheme.
  if (state_ == RunState::kRunning && HoldsPowerScheme(guard_) && *powerSchemeSwitched_)
    RestorePowerScheme();
  state_ = RunState::kClosed;
  RequestStop();
  // No worker waits for the page: each answers the stop at its next poll.
  JoinAll();
  QCoreApplication::removePostedEvents(page_, QEvent::MetaCall);
}

bool RunHost::WorkerAlive() const {
  return std::any_of(workers_.begin(), workers_.end(),
                     [](const WorkerSlot& s) { return !s.done.load(); });
}

void RunHost::OnWorkerGone(int id) {
  const auto slot = std::find_if(workers_.begin(), workers_.end(),
                                 [id](const WorkerSlot& s) { return s.id == id; });
  if (slot == workers_.end()) return;
  slot->thread.join();
  workers_.erase(slot);
  if (workers_.empty() && state_ == RunState::kIdle && onWorkersGone_) onWorkersGone_();
}

void RunHost::JoinAll() {
  if (workers_.empty()) return;
  for (WorkerSlot& slot : workers_) slot.thread.join();
  workers_.clear();
  if (state_ != RunState::kRunning && onWorkersGone_) onWorkersGone_();
}

}  // namespace kvx
