#include "disk/stopwatch.h"

#include <atomic>
#include <ctime>

namespace kvx {
namespace {

int64_t MonotonicCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicFrequency() { return 1000000000; }

const StopwatchClock kMonotonicClock{MonotonicCounter, MonotonicFrequency};
std::atomic<const StopwatchClock*> gClock{&kMonotonicClock};

struct Stopwatch {
  int64_t frequency = 1;
  int64_t start = 0;
  int64_t last = 0;
};
thread_local Stopwatch tStopwatch;

}  // namespace

void SetStopwatchClock(const StopwatchClock* clock) {
  gClock.store(clock ? clock : &kMonotonicClock);
}

void StopwatchInit() { tStopwatch.frequency = gClock.load()->frequency(); }

void StopwatchStart() { tStopwatch.start = gClock.load()->counter(); }

double StopwatchElapsed() {
  tStopwatch.last = gClock.load()->counter();
  return static_cast<double>(tStopwatch.last - tStopwatch.start) /
         static_cast<double>(tStopwatch.frequency);
}

}  // namespace kvx
