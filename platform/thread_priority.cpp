#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kvx {

namespace {
constexpr int kRaisedNice = -10;
}  // namespace

bool RaiseThreadPriority() {
  // On Linux the nice value belongs to the thread: PRIO_PROCESS with the
  // thread id changes only this thread.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kRaisedNice) == 0;
}

}  // namespace kvx
