// A stopwatch clock that moves only when a test says so.
#pragma once

#include <atomic>
#include <cstdint>

#include "disk/stopwatch.h"

namespace kvx::test {

// Installs itself as the stopwatch clock for its lifetime.
class ScopedFakeClock {
 public:
  ScopedFakeClock();
  ~ScopedFakeClock();
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

  void AdvanceSeconds(double seconds);
  void AdvanceNanoseconds(int64_t ns);
  int64_t now() const;
};

}  // namespace kvx::test
