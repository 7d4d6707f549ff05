#include "text/screenshot_name.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(ScreenshotFileName, EveryByteAFileNameShouldNotHoldBecomesAnUnderscore) {
  struct Case {
    const char* caption;
    const char* model;
    const char* name;
  } cases[] = {
      // Two Chinese characters are four GBK bytes.
      {"基准", "ABC 1000", "Korvex______ABC_1000"},
      {"AAM", "WDC WD10/EZEX:01", "Korvex_AAM_WDC_WD10_EZEX_01"},
      {"AAM", "a\\b?c*d<e>f|g", "Korvex_AAM_a_b_c_d_e_f_g"},
      {"AAM", "tab\there\x7f", "Korvex_AAM_tab_here_"},
      // A character GBK lacks is one byte there.
      {"AAM", "X\xF0\x9F\x92\xBEY", "Korvex_AAM_X_Y"},
      {"", "", "Korvex__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(c.name, ScreenshotFileName(c.caption, c.model));
  }
}

}  // namespace
}  // namespace kvx
