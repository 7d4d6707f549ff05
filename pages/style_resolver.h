// The formats of a colour-coded list (rows, columns, single cells) and the
// rule by which they combine into the colours and font of one cell.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/colorref.h"

namespace kvx {

// Format flags: the style bits, what the format sets, and whom it shuts out.
inline constexpr uint32_t kFormatBold = 0x01;
inline constexpr uint32_t kFormatItalic = 0x02;
inline constexpr uint32_t kFormatUnderline = 0x04;
inline constexpr uint32_t kFormatStrikeOut = 0x08;
inline constexpr uint32_t kFormatStyleMask = 0x0F;
inline constexpr uint32_t kFormatTextColor = 0x10;
inline constexpr uint32_t kFormatBkColor = 0x20;
inline constexpr uint32_t kFormatNoColumn = 0x40;  // the column format is not used
inline constexpr uint32_t kFormatNoRow = 0x80;     // the row format is not used

// One format of a row, a column or a cell. A level without a format is
// the default one: it sets nothing and shuts nothing out.
struct CellFormat {
  uint32_t flags = 0;
  ColorRef textColor = 0;  // used with kFormatTextColor
  ColorRef bkColor = 0;    // used with kFormatBkColor

  bool HasStyle() const { return (flags & kFormatStyleMask) != 0; }
  bool operator==(const CellFormat&) const = default;
};

// The parts of a font that formats change.
struct FontStyle {
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  bool operator==(const FontStyle&) const = default;
};

// The list's own colours.
struct ListPalette {
  ColorRef text = 0;
  ColorRef background = 0;
  ColorRef highlightText = 0;
  ColorRef highlight = 0;
};

// How one cell is painted; no font means the list's own font.
struct ResolvedCell {
  ColorRef text = 0;
  ColorRef background = 0;
  std::optional<FontStyle> font;

  bool operator==(const ResolvedCell&) const = default;
};

// The font of a format: the base with weight 700 or 400, italic, underline
// and strike-out from the style bits.
FontStyle StyleFontOf(const FontStyle& base, uint32_t flags);

// The colours and font of a cell from its own, its row's and its column's
// format. A selected cell takes the highlight colours and keeps its fonts.
ResolvedCell ResolveCell(const CellFormat& cell, const CellFormat& row, const CellFormat& column,
                         bool selected, const ListPalette& palette, const FontStyle& base);

}  // namespace kvx
