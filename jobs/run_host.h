// The worker threads of a page's run: started at raised priority, their
// snapshots and their outcome posted to the page's thread without ever
// waiting for it, stopped and joined, the run guard taken and given back
// around the run and the page's Start button shown running or idle.
#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "jobs/run_feed.h"
#include "jobs/run_guard.h"
#include "jobs/worker_thread.h"

namespace kvx {

// How a page's run holds the rest of the program.
enum class RunGuard {
  kNone,
  // Exit button, disk selector, refresh timer, the disk tests' Start
  // buttons and the power scheme (Benchmark, AAM test, File Benchmark).
  kExclusive,
  // Exit button, disk selector, the disk tests' Start buttons and the
  // power scheme; the refresh timer keeps running (Error Scan, Erase).
  kLockWithPowerScheme,
  // Exit button and disk selector, refresh kept (Folder Usage walk).
  kLock,
  // The disk selector and the disk tests' Start buttons; Exit stays, for the
  // drive goes on by itself when the program ends (a drive's self-test).
  kTestsApart,
};

// Between Begin and End a run goes on; its workers may outlive it until
// they have answered a stop. After Close nothing starts or reports again.
enum class RunState { kIdle, kRunning, kClosed };

class RunHost {
 public:
  // page: the object on whose thread snapshots and outcomes are handled.
  // showRunning: how the page's Start button shows that a run goes on
  // (its text "停止") or not ("开始"); called at Begin and at the end.
  explicit RunHost(QObject* page, std::function<void(bool running)> showRunning = {});
  // Close().
  ~RunHost();
  RunHost(const RunHost&) = delete;
  RunHost& operator=(const RunHost&) = delete;

  RunState state() const { return state_; }
  bool running() const { return state_ == RunState::kRunning; }
  // When the last run began (its Begin).
  std::chrono::system_clock::time_point startedAt() const { return startedAt_; }

  // Takes the guard for a run (BeginRun's part, also for a run without a
  // worker). powerSchemeSwitched (the page's or the settings' flag) and
  // startButtons must outlive the run.
  void Begin(RunGuard guard, bool& powerSchemeSwitched, StartButtonList startButtons);
  // Ends the run, gives the guard back and shows the page idle.
  void End();

  // Begin's start of a typed run, when none goes on: waits for the last
  // run's workers to be gone (their last posts handled first), takes the
  // guard and shows the run. False after Close.
  bool BeginRun(RunGuard guard, bool& powerSchemeSwitched, StartButtonList startButtons);
  // The Start button's click during a run: its workers are asked to stop
  // and the run ends at once (guard back, shown idle); snapshots still on
  // their way are dropped, the outcome still arrives.
  void StopRun();
  // Runs body on a new worker thread with a feed whose snapshots reach
  // onSnapshot on the page's thread, and hands its outcome to onEnd there,
  // after the run has ended (guard back, shown idle), so onEnd may open a
  // modal box: no worker waits for it. After Close neither is called.
  template <class Snapshot, class Result>
  void Run(std::function<RunOutcome<Result>(RunFeed<Snapshot>&)> body,
           std::function<void(Snapshot)> onSnapshot,
           std::function<void(RunOutcome<Result>)> onEnd,
           WorkerPriority priority = WorkerPriority::kRaised) {
    const unsigned run = runNumber_;
    // Shared with the posts, which may be handled after the worker is gone.
    auto drawn = std::make_shared<std::function<void(Snapshot)>>(std::move(onSnapshot));
    auto ended = std::make_shared<std::function<void(RunOutcome<Result>)>>(std::move(onEnd));
    StartWorker(
        [this, run, body = std::move(body), drawn, ended, token = stop_.get_token()] {
          // Each post holds the only reference to what it carries, so the
          // page's thread, which moves from it, also frees it.
          RunFeed<Snapshot> feed(token, [this, run, drawn](Snapshot snapshot) {
            auto held = std::make_shared<Snapshot>(std::move(snapshot));
            Post([this, run, drawn, held = std::move(held)] {
              if (DeliversSnapshots(run)) (*drawn)(std::move(*held));
            });
          });
          auto outcome = std::make_shared<RunOutcome<Result>>(body(feed));
          Post([this, run, ended, outcome = std::move(outcome)] {
            EndRunOf(run);
            (*ended)(std::move(*outcome));
          });
        },
        priority);
  }

  // Runs body on a new worker thread, at raised priority unless asked.
  void StartWorker(std::function<void()> body, WorkerPriority priority = WorkerPriority::kRaised);
  // Asks the running workers to stop; they answer at their next poll and
  // the run goes on until their outcome arrives.
  void RequestStop();
  // Handles the posts of workers that are still alive (user input waits)
  // until every worker has left, then joins them.
  void WaitForStoppedWorkers();
  // The closing path: the power scheme back if a run held it, the workers
  // stopped and joined (none waits for the page), their posts dropped
  // unhandled. Also from inside a handler (an error box's event loop).
  // Calling it again does nothing.
  void Close();

  // Called on the page's thread each time the last worker has been
  // joined and no run goes on: the moment to release the run's resources.
  void SetOnWorkersGone(std::function<void()> onGone) { onWorkersGone_ = std::move(onGone); }

  bool WorkerAlive() const;

 private:
  // `done` is a worker's last act, after it has posted OnWorkerGone, so a
  // done thread can be joined at once.
  struct WorkerSlot {
    int id = 0;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void OnWorkerGone(int id);
  void JoinAll();
  // Queues fn on the page's thread; nothing once closing.
  void Post(std::function<void()> fn);
  bool DeliversSnapshots(unsigned run) const;
  // The outcome of run arrived: ends it unless it was ended before.
  void EndRunOf(unsigned run);

  QObject* page_;
  std::function<void(bool)> showRunning_;
  // A typed run's stop, and its number: snapshots of a run that was
  // stopped or superseded are dropped.
  std::stop_source stop_;
  unsigned runNumber_ = 0;
  bool stopAsked_ = false;
  RunState state_ = RunState::kIdle;
  std::chrono::system_clock::time_point startedAt_;
  std::atomic<bool> closing_{false};
  std::atomic<unsigned> posted_{0};  // see Post
  RunGuard guard_ = RunGuard::kNone;
  bool* powerSchemeSwitched_ = nullptr;
  std::vector<GuardedControl*> startButtons_;
  std::list<WorkerSlot> workers_;  // a list keeps each slot's atomic in place
  int lastWorkerId_ = 0;
  std::function<void()> onWorkersGone_;
};

}  // namespace kvx
