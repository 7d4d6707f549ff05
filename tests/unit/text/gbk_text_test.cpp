#include "text/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

TEST(GbkText, WidthCountsGbkBytes) {
  const struct {
    const char* text;
    size_t width;
  } cases[] = {
      {"", 0},    {"Read 64 KB", 10}, {"中文", 4},   {"℃", 2},
      {"：", 2},  {"温度：45℃", 10},  {"😀", 1},    {"a\xFF" "b", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.width, GbkWidth(c.text));
  }
}

TEST(GbkText, ConvertsToGbkBytes) {
  const struct {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"AZ 09\r\n", "AZ 09\r\n"},
      {"℃", "\xA1\xE6"},
      {"：", "\xA3\xBA"},
      {"温度", "\xCE\xC2\xB6\xC8"},
      // A character GBK lacks, a stray byte and a cut-short sequence each
      // become '?' without swallowing the bytes after them.
      {"x😀y", "x?y"},
      {"a\xE4" "b", "a?b"},
      {"end\xE4\xB8", "end??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(std::string(c.gbk), Utf8ToGbk(c.utf8));
  }
}

TEST(GbkText, DecodesGbkBytes) {
  EXPECT_EQ("温度：45℃ 磁盘", GbkToUtf8(Utf8ToGbk("温度：45℃ 磁盘")));
  EXPECT_EQ("?", GbkToUtf8("\x81"));     // lead byte at the end
  EXPECT_EQ("? a", GbkToUtf8("\x81 a"));  // lead byte with an invalid trail
}

TEST(GbkText, PadsToGbkWidth) {
  EXPECT_EQ("温度  ", PadToGbkWidth("温度", 6));
  EXPECT_EQ("℃ ", PadToGbkWidth("℃", 3));
  EXPECT_EQ("abcdef", PadToGbkWidth("abcdef", 4));
  EXPECT_EQ("", PadToGbkWidth("", 0));
}

}  // namespace
}  // namespace kvx
