// What each pass of an erase writes: the four methods, their passes, and
// the chunk buffer of one pass.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "jobs/lcg_generator.h"
#include "platform/wording.h"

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
  const char* keyword;  // korvex erase --method, and the JSON report's method
};
inline constexpr EraseMethodRow kEraseMethods[kEraseMethodCount] = {
    {KVX_TRANSLATE_NOOP("kvx", "全零填充"), 1, "zero"},
    {KVX_TRANSLATE_NOOP("kvx", "随机填充"), 1, "random"},
    {"DoD 5220.22-M", 7, "dod"},
    {"Gutmann", 35, "gutmann"},
};

// One pass: random bytes, or three bytes repeated over the buffer (a
// fixed byte is the same byte three times).
struct ErasePassPattern {
  bool random = false;
  uint8_t bytes[3] = {0, 0, 0};
};

// The number of passes of method, 0 for a method that does not exist.
int32_t ErasePasses(int32_t method);
// The method whose keyword this is, or -1.
int32_t EraseMethodOfKeyword(std::string_view keyword);
// What pass (1-based) of method writes; zeros for one that does not exist.
ErasePassPattern ErasePatternOf(int32_t method, int32_t pass);

// Fills buffer with what pass (1-based) of method writes to every chunk:
// a fixed byte, a three-byte pattern repeated from the buffer's start, or
// one byte of random's next output each. False, the buffer untouched, for
// a method or pass that does not exist.
bool ErasePattern(int32_t method, int32_t pass, std::span<uint8_t> buffer, LcgGenerator& random);

}  // namespace kvx
