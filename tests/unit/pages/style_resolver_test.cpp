#include "pages/style_resolver.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlue = Rgb(48, 140, 198);
constexpr ColorRef kRed = Rgb(255, 48, 48);
constexpr ColorRef kGrey = Rgb(224, 224, 224);
constexpr ColorRef kYellow = Rgb(255, 255, 48);
constexpr ListPalette kPalette{kBlack, kWhite, kWhite, kBlue};
constexpr FontStyle kNormal{};
constexpr FontStyle kBold{700, false, false, false};

CellFormat Bk(ColorRef c, uint32_t more = 0) { return {kFormatBkColor | more, 0, c}; }
CellFormat Flags(uint32_t flags) { return {flags, 0, 0}; }

TEST(StyleResolver, Precedence) {
  const struct {
    const char* what;
    CellFormat cell, row, column;
    bool selected;
    FontStyle base;
    ResolvedCell expected;
  } cases[] = {
      {"nothing set: the list's colours and font", {}, {}, {}, false, kNormal,
       {kBlack, kWhite, std::nullopt}},
      {"a row's background wins over its column's", {}, Bk(kRed), Bk(kGrey), false, kNormal,
       {kBlack, kRed, std::nullopt}},
      {"the column's background shows in other rows", {}, {}, Bk(kGrey), false, kNormal,
       {kBlack, kGrey, std::nullopt}},
      {"a row with 0x40 uses nothing of its column", {}, Flags(kFormatNoColumn),
       {kFormatBkColor | kFormatTextColor | kFormatItalic, kRed, kGrey}, false, kNormal,
       {kBlack, kWhite, std::nullopt}},
      {"a column with 0x80 wins over the row, font too", {}, Bk(kYellow, kFormatBold),
       Bk(kGrey, kFormatNoRow), false, kNormal, {kBlack, kGrey, std::nullopt}},
      {"a bold row in a plain column is bold", {}, Bk(kRed, kFormatBold), Bk(kGrey), false,
       kNormal, {kBlack, kRed, kBold}},
      {"a bold row in an italic column merges both", {}, Flags(kFormatBold),
       Flags(kFormatItalic), false, kNormal, {kBlack, kWhite, FontStyle{700, true, false, false}}},
      {"a selected row takes the highlight and keeps its bold", {}, Bk(kRed, kFormatBold),
       Bk(kGrey), true, kNormal, {kWhite, kBlue, kBold}},
      {"a cell's own background wins over its row's", Bk(kYellow), Bk(kRed), {}, false, kNormal,
       {kBlack, kYellow, std::nullopt}},
      {"a cell with 0x80 shuts out its row but not its column", Flags(kFormatNoRow),
       Bk(kRed, kFormatBold), Bk(kGrey), false, kNormal, {kBlack, kGrey, std::nullopt}},
      {"merging takes only what differs from the base", Flags(kFormatUnderline),
       Flags(kFormatItalic), {}, false, kBold, {kBlack, kWhite, FontStyle{400, true, true, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ResolvedCell got = ResolveCell(c.cell, c.row, c.column, c.selected, kPalette, c.base);
    EXPECT_EQ(c.expected.text, got.text);
    EXPECT_EQ(c.expected.background, got.background);
    EXPECT_EQ(c.expected.font, got.font);
  }
}

}  // namespace
}  // namespace kvx
