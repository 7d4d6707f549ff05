// The stopwatch that times the tests: one per thread, so timed runs on
// different threads never share readings.
#pragma once

#include <cstdint>

namespace kvx {

// Takes the clock's frequency for this thread's stopwatch.
void StopwatchInit();
// Sets this thread's start to now.
void StopwatchStart();
// Seconds from the last StopwatchStart to now; does not restart.
double StopwatchElapsed();

// The counter behind every stopwatch: ticks and ticks per second.
struct StopwatchClock {
  int64_t (*counter)();
  int64_t (*frequency)();
};
// Replaces the counter for all threads (tests); nullptr restores the
// monotonic clock.
void SetStopwatchClock(const StopwatchClock* clock);

}  // namespace kvx
