// What each pass of an erase writes: the four methods, their passes, and
// the chunk buffer of one pass.
#pragma once

#include <cstdint>
#include <span>

#include "jobs/lcg_generator.h"

namespace kvx {

// The methods in the order of the page's method list.
enum EraseMethod : int32_t {
  kEraseZeroFill = 0,
  kEraseRandomFill = 1,
  kEraseDoD = 2,
  kEraseGutmann = 3,
  kEraseMethodCount
};

struct EraseMethodRow {
  const char* name;  // UTF-8, as the method list shows it
  int32_t passes;
};
inline constexpr EraseMethodRow kEraseMethods[kEraseMethodCount] = {
    {"全零填充", 1},
    {"随机填充", 1},
    {"DoD 5220.22-M", 7},
    {"Gutmann", 35},
};

// The number of passes of method, 0 for a method that does not exist.
int32_t ErasePasses(int32_t method);

// Fills buffer with what pass (1-based) of method writes to every chunk:
// a fixed byte, a three-byte pattern repeated from the buffer's start, or
// one byte of random's next output each. False, the buffer untouched, for
// a method or pass that does not exist.
bool ErasePattern(int32_t method, int32_t pass, std::span<uint8_t> buffer, LcgGenerator& random);

}  // namespace kvx
