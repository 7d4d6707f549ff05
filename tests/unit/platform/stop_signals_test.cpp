#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace kvx {
namespace {

TEST(StopSignals, EachSignalArrivesOnThePipeInOrder) {
  const int fd = WatchStopSignals();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fd, WatchStopSignals());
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
