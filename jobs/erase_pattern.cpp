#include "jobs/erase_pattern.h"

namespace kvx {

namespace {

using PassPattern = ErasePassPattern;

constexpr PassPattern kRandom{true, {0, 0, 0}};
constexpr PassPattern Fixed(uint8_t b) { return {false, {b, b, b}}; }
constexpr PassPattern Triple(uint8_t a, uint8_t b, uint8_t c) { return {false, {a, b, c}}; }

constexpr PassPattern kZeroPasses[] = {Fixed(0x00)};
constexpr PassPattern kRandomPasses[] = {kRandom};
constexpr PassPattern kDoDPasses[] = {
    Fixed(0xF6), Fixed(0x00), Fixed(0xFF), kRandom, Fixed(0x00), Fixed(0xFF), kRandom,
};
// Four random passes, the 27 deterministic patterns of the published
// method in its order, four random passes.
constexpr PassPattern kGutmannPasses[] = {
    kRandom, kRandom, kRandom, kRandom,
    Fixed(0x55), Fixed(0xAA),
    Triple(0x92, 0x49, 0x24), Triple(0x49, 0x24, 0x92), Triple(0x24, 0x92, 0x49),
    Fixed(0x00), Fixed(0x11), Fixed(0x22), Fixed(0x33), Fixed(0x44), Fixed(0x55),
    Fixed(0x66), Fixed(0x77), Fixed(0x88), Fixed(0x99), Fixed(0xAA), Fixed(0xBB),
    Fixed(0xCC), Fixed(0xDD), Fixed(0xEE), Fixed(0xFF),
    Triple(0x92, 0x49, 0x24), Triple(0x49, 0x24, 0x92), Triple(0x24, 0x92, 0x49),
    Triple(0x6D, 0xB6, 0xDB), Triple(0xB6, 0xDB, 0x6D), Triple(0xDB, 0x6D, 0xB6),
    kRandom, kRandom, kRandom, kRandom,
};

constexpr std::span<const PassPattern> kMethodPasses[kEraseMethodCount] = {
    kZeroPasses, kRandomPasses, kDoDPasses, kGutmannPasses};

static_assert(std::size(kZeroPasses) == kEraseMethods[kEraseZeroFill].passes);
static_assert(std::size(kRandomPasses) == kEraseMethods[kEraseRandomFill].passes);
static_assert(std::size(kDoDPasses) == kEraseMethods[kEraseDoD].passes);
static_assert(std::size(kGutmannPasses) == kEraseMethods[kEraseGutmann].passes);

}  // namespace

int32_t ErasePasses(int32_t method) {
  return method >= 0 && method < kEraseMethodCount ? kEraseMethods[method].passes : 0;
}

int32_t EraseMethodOfKeyword(std::string_view keyword) {
  for (int32_t m = 0; m < kEraseMethodCount; ++m)
    if (keyword == kEraseMethods[m].keyword) return m;
  return -1;
}

ErasePassPattern ErasePatternOf(int32_t method, int32_t pass) {
  if (pass < 1 || pass > ErasePasses(method)) return {};
  return kMethodPasses[method][pass - 1];
}

bool ErasePattern(int32_t method, int32_t pass, std::span<uint8_t> buffer, LcgGenerator& random) {
  if (pass < 1 || pass > ErasePasses(method)) return false;
  const PassPattern& p = kMethodPasses[method][pass - 1];
  if (p.random) {
    for (uint8_t& b : buffer) b = static_cast<uint8_t>(random.Next());
  } else {
    for (size_t k = 0; k < buffer.size(); ++k) buffer[k] = p.bytes[k % 3];
  }
  return true;
}

}  // namespace kvx
