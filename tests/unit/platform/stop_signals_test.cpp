#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace kvx {
namespace {

// Before the program holds anything, a stop signal ends it at once: a
// start-up blocked in a call (a FIFO, a slow device) can still be ended.
TEST(StopSignals, BeforeTheDeferralASignalEndsTheProcessWithTheStatus) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          WatchStopSignals(7);
          raise(signal);
          std::abort();  // not reached
        },
        ::testing::ExitedWithCode(7), std::string("Korvex Pro: stopped by ") + strsignal(signal));
  }
}

TEST(StopSignals, AfterTheDeferralEachSignalArrivesOnThePipeInOrder) {
  EXPECT_EQ(-1, StopSignalPipe());
  const int fd = WatchStopSignals(1);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fd, WatchStopSignals(1));
  EXPECT_EQ(fd, StopSignalPipe());
  DeferStopSignals();
  EXPECT_EQ(0, TakeStopSignal(fd));
  // The process goes on: the handler only writes the number.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(0, raise(signal));
  EXPECT_EQ(SIGTERM, TakeStopSignal(fd));
  EXPECT_EQ(SIGINT, TakeStopSignal(fd));
  EXPECT_EQ(SIGHUP, TakeStopSignal(fd));
  EXPECT_EQ(0, TakeStopSignal(fd));
}

}  // namespace
}  // namespace kvx
