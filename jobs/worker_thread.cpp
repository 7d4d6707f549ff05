#include "jobs/worker_thread.h"

#include <utility>

#include "platform/thread_priority.h"

namespace kvx {

std::thread StartWorkerThread(std::function<void()> body, WorkerPriority priority) {
  return std::thread([body = std::move(body), priority] {
    if (priority == WorkerPriority::kRaised) RaiseThreadPriority();
    body();
  });
}

}  // namespace kvx
