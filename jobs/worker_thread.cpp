#include "jobs/worker_thread.h"

#include <utility>

#include "platform/thread_priority.h"

namespace kvx {

std::thread StartWorkerThread(std::function<void()> body) {
  return std::thread([body = std::move(body)] {
    RaiseThreadPriority();
    body();
  });
}

}  // namespace kvx
