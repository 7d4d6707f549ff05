#include "tests/fakes/fake_clock.h"

namespace kvx::test {
namespace {

std::atomic<int64_t> gNow{0};
int64_t Counter() { return gNow.load(); }
int64_t Frequency() { return 1000000000; }
const StopwatchClock kFakeClock{Counter, Frequency};

}  // namespace

ScopedFakeClock::ScopedFakeClock() {
  gNow = 0;
  SetStopwatchClock(&kFakeClock);
}

ScopedFakeClock::~ScopedFakeClock() { SetStopwatchClock(nullptr); }

void ScopedFakeClock::AdvanceSeconds(double seconds) {
  gNow += static_cast<int64_t>(seconds * 1e9 + 0.5);
}

void ScopedFakeClock::AdvanceNanoseconds(int64_t ns) { gNow += ns; }

int64_t ScopedFakeClock::now() const { return gNow.load(); }

}  // namespace kvx::test
