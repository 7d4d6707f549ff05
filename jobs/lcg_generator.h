// The pseudo-random numbers of the disk tests: a linear congruential
// generator that every worker starts afresh, so runs repeat exactly.
#pragma once

#include <cstdint>

namespace kvx {

class LcgGenerator {
 public:
  // The next output, 0 to 32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_ = 1;
};

}  // namespace kvx
