#include "disk/stopwatch.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/fakes/fake_clock.h"

namespace kvx {
namespace {

using test::ScopedFakeClock;

TEST(Stopwatch, ElapsedGrowsFromTheSameStart) {
  ScopedFakeClock clock;
  StopwatchInit();
  StopwatchStart();
  clock.AdvanceSeconds(0.25);
  EXPECT_DOUBLE_EQ(0.25, StopwatchElapsed());
  clock.AdvanceSeconds(0.5);
  EXPECT_DOUBLE_EQ(0.75, StopwatchElapsed());
  StopwatchStart();
  clock.AdvanceSeconds(0.125);
  EXPECT_DOUBLE_EQ(0.125, StopwatchElapsed());
}

TEST(Stopwatch, EachThreadHasItsOwnStart) {
  ScopedFakeClock clock;
  StopwatchInit();
  StopwatchStart();
  clock.AdvanceSeconds(1.0);
  double other = -1;
  std::thread([&] {
    StopwatchInit();
    StopwatchStart();
    clock.AdvanceSeconds(2.0);
    other = StopwatchElapsed();
  }).join();
  EXPECT_DOUBLE_EQ(2.0, other);
  EXPECT_DOUBLE_EQ(3.0, StopwatchElapsed());
}

TEST(Stopwatch, RealClockMovesForward) {
  StopwatchInit();
  StopwatchStart();
  const double a = StopwatchElapsed();
  const double b = StopwatchElapsed();
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);
}

}  // namespace
}  // namespace kvx
