#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

// Under a locale whose printf writes "41,3", the texts keep the dot and
// round as "%.Nf" does in the C locale.
TEST(NumberText, FixedPointWithADotWhateverTheLocale) {
  KVX_USE_DECIMAL_COMMA_LOCALE();
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {42291 / 1024.0, 1, "41.3"},
      {14.75, 1, "14.8"},  // an exact tie rounds to even
      {14.65, 1, "14.7"},  // 14.65 is stored a little above the tie
      {0.0, 1, "0.0"},
      {-0.04, 1, "-0.0"},
      {2048.0, 1, "2048.0"},
      {1073.741824, 1, "1073.7"},
      {3000.592982016, 1, "3000.6"},
      {75.0, 0, "75"},
      {0.5, 0, "0"},
      {2.5, 0, "2"},
      {99.5, 0, "100"},
      {3.14159, 3, "3.142"},
      {1e15, 1, "1000000000000000.0"},
      {std::pow(2.0, 70), 0, "1180591620717411303424"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(c.text, FixedText(c.value, c.decimals));
  }
}

}  // namespace
}  // namespace kvx
