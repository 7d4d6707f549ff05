// The worker threads of a page's run: started at raised priority, their
// reports handed to the page's thread while they wait, stopped and joined,
// and the run guard taken and given back around the run.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <thread>
#include <vector>

#include "jobs/progress_sink.h"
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
};

// Between Begin and End a run goes on; its workers may outlive it until
// they have answered a stop. After Close nothing starts or reports again.
enum class RunState { kIdle, kRunning, kClosed };

class RunHost {
 public:
  // page: the object on whose thread reports are handled. jobState: the
  // state field of the page's job record, which a stop sets to
  // kStateStopRequested.
  RunHost(QObject* page, std::atomic<int>& jobState);
  // Close().
  ~RunHost();
  RunHost(const RunHost&) = delete;
  RunHost& operator=(const RunHost&) = delete;

  RunState state() const { return state_; }
  bool running() const { return state_ == RunState::kRunning; }

  // Starts a run and takes the guard. The page has called
  // WaitForStoppedWorkers before it prepared the run's record.
  // powerSchemeSwitched (the page's or the settings' flag) and
  // startButtons must outlive the run.
  void Begin(RunGuard guard, bool& powerSchemeSwitched, StartButtonList startButtons);
  // Ends the run and gives the guard back. A second End (a stopped
  // worker's late answer) gives it back again, as the guard allows.
  void End();

  // Runs body on a new worker thread, at raised priority unless asked.
  void StartWorker(std::function<void()> body, WorkerPriority priority = WorkerPriority::kRaised);
  // A sink for the run's workers: handler(code, detail) runs on the page's
  // thread while the worker waits; after Close reports are dropped.
  ProgressSink Bridge(std::function<void(int code, int detail)> handler);
  // Asks the running workers to stop; they answer at their next poll.
  void RequestStop();
  // Handles the reports of workers that are still alive (user input waits)
  // until every worker has left, then joins them.
  void WaitForStoppedWorkers();
  // The closing path: the power scheme back if a run held it, the workers
  // stopped, their pending reports dropped unhandled, every thread joined.
  // Called from the event loop, never from within a report's handler
  // (its worker waits for the handler). Calling it again does nothing.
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

  QObject* page_;
  std::atomic<int>& jobState_;
  RunState state_ = RunState::kIdle;
  std::atomic<bool> closing_{false};
  std::atomic<unsigned> handoff_{0};  // see Bridge
  RunGuard guard_ = RunGuard::kNone;
  bool* powerSchemeSwitched_ = nullptr;
  std::vector<GuardedControl*> startButtons_;
  std::list<WorkerSlot> workers_;  // a list keeps each slot's atomic in place
  int lastWorkerId_ = 0;
  std::function<void()> onWorkersGone_;
};

}  // namespace kvx
