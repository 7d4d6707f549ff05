#include "text/fill_text.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(Fill, ArgumentsTakeTheirNumberedPlaces) {
  const struct {
    const char* pattern;
    const char* filled;
  } cases[] = {
      {"开始 %1 删除", "开始 A 删除"},
      {"%2 before %1", "B before A"},
      {"100% of %1", "100% of A"},  // a % without a number stays
      {"%3 has no argument", "%3 has no argument"},
      {"ends in %", "ends in %"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.filled, Fill(c.pattern, {"A", "B"})) << c.pattern;
}

}  // namespace
}  // namespace kvx
