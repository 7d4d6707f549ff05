#include "jobs/folder_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/fakes/scoped_locale.h"

namespace kvx {
namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(FolderTextTest, SizeTextAndRowColourOverTheRange) {
  const struct {
    uint64_t bytes;
    const char* text;
    uint32_t color;
  } cases[] = {
      {0, "0", Rgb(0xE0, 0xFF, 0xE0)},
      {1, "1 字节", Rgb(0xE0, 0xFF, 0xE0)},
      {1023, "1023 字节", Rgb(0xE0, 0xFF, 0xE0)},
      {1024, "1.00 KB", Rgb(0xE0, 0xFF, 0xE0)},
      {1536, "1.50 KB", Rgb(0xE0, 0xFF, 0xE0)},
      {10 * 1024, "10.0 KB", Rgb(0xE0, 0xFF, 0xE0)},
      {15ull << 20, "15.0 MB", Rgb(0xE0, 0xFF, 0xE0)},
      {100ull << 20, "100 MB", Rgb(0xE3, 0xFF, 0xE0)},
      {999'999'999, "954 MB", Rgb(0xFE, 0xFF, 0xE0)},
      {1'000'000'000, "954 MB", Rgb(0xFF, 0xFF, 0xE0)},
      {1'000'000'001, "954 MB", Rgb(0xFF, 0xFF, 0xE0)},
      {(1ull << 30) - 1, "1024 MB", Rgb(0xFF, 0xFF, 0xE0)},
      {1ull << 30, "1.00 GB", Rgb(0xFF, 0xFF, 0xE0)},
      {50'000'000'000, "46.6 GB", Rgb(0xFF, 0xFF - 16, 0xE0)},
      {97ull << 30, "97.0 GB", Rgb(0xFF, 0xE0, 0xE0)},
      {200ull << 30, "200 GB", Rgb(0xFF, 0xE0, 0xE0)},
      {5ull << 50, "5242880 GB", Rgb(0xFF, 0xE0, 0xE0)},  // no larger unit
      {UINT64_MAX, "17179869184 GB", Rgb(0xFF, 0xE0, 0xE0)},
  };
  test::ScopedLocale german("de_DE.UTF-8");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FolderSizeText(c.bytes), c.text);
    EXPECT_EQ(FolderRowColor(c.bytes), c.color);
  }
}

TEST(FolderTextTest, ShareStopsBelowTheWholeAndNeverDividesByZero) {
  EXPECT_EQ(FolderShare(0, 1000), 0);
  EXPECT_EQ(FolderShare(500, 1000), 500);
  EXPECT_EQ(FolderShare(1000, 1000), 999);
  EXPECT_EQ(FolderShare(5000, 1000), 999);
  EXPECT_EQ(FolderShare(UINT64_MAX, UINT64_MAX / 2), 999);  // no overflow of the product
  EXPECT_EQ(FolderShare(UINT64_MAX / 4, UINT64_MAX / 2), 499);  // rounded down
  EXPECT_EQ(FolderShare(123, 0), 0);
}

TEST(FolderTextTest, StatusLineCountsTheFoldersItCouldNotRead) {
  EXPECT_EQ(FolderStatusText(1536, 3, 2, 0), "1.50 KB，3 个文件，2 个文件夹");
  EXPECT_EQ(FolderStatusText(0, 0, 0, 0), "0，0 个文件，0 个文件夹");
  EXPECT_EQ(FolderStatusText(1536, 3, 2, 1), "1.50 KB，3 个文件，2 个文件夹，1 个文件夹无法读取");
  EXPECT_EQ(FolderStatusText(0, 0, 0, 12), "0，0 个文件，0 个文件夹，12 个文件夹无法读取");
}

TEST(FolderTextTest, FailureSaysWhyTheWalkEndedEarly) {
  EXPECT_EQ(FolderFailureText(EMFILE), "扫描未完成：打开的文件过多");
  EXPECT_EQ(FolderFailureText(ENFILE), "扫描未完成：打开的文件过多");
  EXPECT_EQ(FolderFailureText(ENOMEM), "扫描未完成：内存不足");
  EXPECT_EQ(FolderFailureText(EIO), "扫描未完成：错误 5");
}

TEST(FolderTextTest, NamesThatAreNotValidTextStayVisible) {
  const struct {
    std::string raw;
    const char* shown;
  } cases[] = {
      {"plain name", "plain name"},
      {"文件夹", "文件夹"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"latin1 caf\xE9", "latin1 caf\\xE9"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"two\nlines\ttab", "two\\x0Alines\\x09tab"},
      {"cut \xE6\x96", "cut \\xE6\\x96"},          // a sequence cut short
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},  // "/" in two bytes
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleName(c.raw), c.shown) << c.shown;
}

}  // namespace
}  // namespace kvx
