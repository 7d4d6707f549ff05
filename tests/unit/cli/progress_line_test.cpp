#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace kvx::cli {
namespace {

// What the progress line says: each figure only when known, the time left
// from the share done so far and the time it took.
TEST(ProgressText, SaysWhatIsKnown) {
  const struct {
    ProgressFigures figures;
    const char* text;
  } cases[] = {
      {{-1, -1, 0, ""}, "elapsed 0:00:00"},
      {{25, 123.4e6, 65, ""}, " 25.0 %  123.4 MB/s  elapsed 0:01:05  left 0:03:15"},
      {{0, 5e5, 3, "pass 1 of 7"}, "  0.0 %  0.5 MB/s  elapsed 0:00:03  pass 1 of 7"},
      {{100, -1, 3725, ""}, "100.0 %  elapsed 1:02:05"},
      {{150, -1, 10, ""}, "100.0 %  elapsed 0:00:10"},
      {{50, -1, 0, "level 200"}, " 50.0 %  elapsed 0:00:00  level 200"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, ProgressText(c.figures));
}

}  // namespace
}  // namespace kvx::cli
