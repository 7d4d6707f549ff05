#include "jobs/erase_pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

// The first outputs of the generator from seed 1 (41, 18467, 6334, 26500,
// 19169, 15724, 11478, 29358), one byte each.
const std::vector<uint8_t> kRandomStart = {0x29, 0x23, 0xBE, 0x84, 0xE1, 0x6C, 0xD6, 0xAE};

// A 64 KB chunk buffer; a pattern must run through to its last byte.
constexpr size_t kBufferBytes = 128 * 512;

struct PatternCase {
  int32_t method;
  int32_t pass;
  std::vector<uint8_t> head;  // the buffer's first bytes
  std::vector<uint8_t> tail;  // its last three bytes (65533 mod 3 = 1)
};

std::vector<uint8_t> Fixed(uint8_t b) { return {b, b, b}; }

const PatternCase kCases[] = {
    {kEraseZeroFill, 1, Fixed(0x00), Fixed(0x00)},
    {kEraseRandomFill, 1, kRandomStart, {}},
    {kEraseDoD, 1, Fixed(0xF6), Fixed(0xF6)},
    {kEraseDoD, 2, Fixed(0x00), Fixed(0x00)},
    {kEraseDoD, 3, Fixed(0xFF), Fixed(0xFF)},
    {kEraseDoD, 4, kRandomStart, {}},
    {kEraseDoD, 5, Fixed(0x00), Fixed(0x00)},
    {kEraseDoD, 6, Fixed(0xFF), Fixed(0xFF)},
    {kEraseDoD, 7, kRandomStart, {}},
    {kEraseGutmann, 1, kRandomStart, {}},
    {kEraseGutmann, 5, {0x55, 0x55, 0x55, 0x55}, Fixed(0x55)},
    {kEraseGutmann, 6, {0xAA, 0xAA, 0xAA, 0xAA}, Fixed(0xAA)},
    {kEraseGutmann, 7, {0x92, 0x49, 0x24, 0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}},
    {kEraseGutmann, 8, {0x49, 0x24, 0x92, 0x49}, {0x24, 0x92, 0x49}},
    {kEraseGutmann, 9, {0x24, 0x92, 0x49, 0x24}, {0x92, 0x49, 0x24}},
    {kEraseGutmann, 10, Fixed(0x00), Fixed(0x00)},
    {kEraseGutmann, 17, Fixed(0x77), Fixed(0x77)},
    {kEraseGutmann, 25, Fixed(0xFF), Fixed(0xFF)},
    {kEraseGutmann, 26, {0x92, 0x49, 0x24, 0x92}, {0x49, 0x24, 0x92}},
    {kEraseGutmann, 29, {0x6D, 0xB6, 0xDB, 0x6D}, {0xB6, 0xDB, 0x6D}},
    {kEraseGutmann, 30, {0xB6, 0xDB, 0x6D, 0xB6}, {0xDB, 0x6D, 0xB6}},
    {kEraseGutmann, 31, {0xDB, 0x6D, 0xB6, 0xDB, 0x6D, 0xB6}, {0x6D, 0xB6, 0xDB}},
    {kEraseGutmann, 32, kRandomStart, {}},
    {kEraseGutmann, 35, kRandomStart, {}},
};

TEST(ErasePattern, EveryPassFillsTheWholeBufferWithItsPattern) {
  for (const PatternCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << kEraseMethods[c.method].name << " pass " << c.pass);
    std::vector<uint8_t> buffer(kBufferBytes, 0x5A);
    LcgGenerator random;
    ASSERT_TRUE(ErasePattern(c.method, c.pass, buffer, random));
    EXPECT_EQ(c.head, std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.head.size()));
    if (!c.tail.empty())
      EXPECT_EQ(c.tail, std::vector<uint8_t>(buffer.end() - 3, buffer.end()));
    else
      EXPECT_NE(std::vector<uint8_t>(kBufferBytes, buffer[0]), buffer) << "not random";
  }
}

TEST(ErasePattern, GutmannHasTheSixteenNibblePassesInOrder) {
  for (int32_t pass = 10; pass <= 25; ++pass) {
    std::vector<uint8_t> buffer(kBufferBytes);
    LcgGenerator random;
    ASSERT_TRUE(ErasePattern(kEraseGutmann, pass, buffer, random));
    EXPECT_EQ(std::vector<uint8_t>(kBufferBytes, static_cast<uint8_t>((pass - 10) * 0x11)), buffer)
        << "pass " << pass;
  }
}

TEST(ErasePattern, MethodsHaveTheirPassCounts) {
  EXPECT_EQ(1, ErasePasses(kEraseZeroFill));
  EXPECT_EQ(1, ErasePasses(kEraseRandomFill));
  EXPECT_EQ(7, ErasePasses(kEraseDoD));
  EXPECT_EQ(35, ErasePasses(kEraseGutmann));
  EXPECT_EQ(0, ErasePasses(-1));
  EXPECT_EQ(0, ErasePasses(kEraseMethodCount));
}

TEST(ErasePattern, PassesThatDoNotExistLeaveTheBufferAlone) {
  const struct {
    int32_t method, pass;
  } cases[] = {{kEraseZeroFill, 0}, {kEraseZeroFill, 2}, {kEraseDoD, 8}, {kEraseGutmann, 36},
               {-1, 1}, {kEraseMethodCount, 1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(16, 0x5A);
    LcgGenerator random;
    EXPECT_FALSE(ErasePattern(c.method, c.pass, buffer, random)) << c.method << "/" << c.pass;
    EXPECT_EQ(std::vector<uint8_t>(16, 0x5A), buffer);
  }
}

}  // namespace
}  // namespace kvx
