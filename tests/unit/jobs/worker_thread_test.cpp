#include "jobs/worker_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kvx {
namespace {

int ThreadNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(WorkerThread, RunsOnItsOwnThreadRaisedWhereAllowed) {
  const int callerNice = ThreadNice();
  std::thread::id ranOn;
  int workerNice = 0;
  StartWorkerThread([&] {
    ranOn = std::this_thread::get_id();
    workerNice = ThreadNice();
  }).join();

  EXPECT_NE(std::this_thread::get_id(), ranOn);
  // Without the right to raise it the worker keeps the caller's priority.
  EXPECT_EQ(geteuid() == 0 ? -10 : callerNice, workerNice);
  EXPECT_EQ(callerNice, ThreadNice()) << "only the worker's thread is raised";

  StartWorkerThread([&] { workerNice = ThreadNice(); }, WorkerPriority::kNormal).join();
  EXPECT_EQ(callerNice, workerNice) << "a normal worker is left as it was";
}

}  // namespace
}  // namespace kvx
