#include "pages/style_resolver.h"

namespace kvx {
namespace {

constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

// Which of the outer formats a cell may use. The cell's own flags decide
// first; a row may then shut out the column, and a column the row.
struct Permissions {
  bool column = true;
  bool row = true;
};

Permissions PermissionsOf(const CellFormat& cell, const CellFormat& row, const CellFormat& column) {
  Permissions p;
  p.column = (cell.flags & kFormatNoColumn) == 0;
  p.row = (cell.flags & kFormatNoRow) == 0;
  if (p.column && p.row) p.column = (row.flags & kFormatNoColumn) == 0;
  if (p.column && p.row) p.row = (column.flags & kFormatNoRow) == 0;
  return p;
}

// The cell's colour, else the row's, else the column's, else start.
ColorRef PickColor(ColorRef start, uint32_t flag, ColorRef CellFormat::*field,
                   const CellFormat& cell, const CellFormat& row, const CellFormat& column,
                   const Permissions& p) {
  if (cell.flags & flag) return cell.*field;
  if (p.row && (row.flags & flag)) return row.*field;
  if (p.column && (column.flags & flag)) return column.*field;
  return start;
}

// Copies every field in which from differs from the base.
void ApplyDifferences(FontStyle& into, const FontStyle& from, const FontStyle& base) {
  if (from.weight != base.weight) into.weight = from.weight;
  if (from.italic != base.italic) into.italic = from.italic;
  if (from.underline != base.underline) into.underline = from.underline;
  if (from.strikeOut != base.strikeOut) into.strikeOut = from.strikeOut;
}

}  // namespace

FontStyle StyleFontOf(const FontStyle& base, uint32_t flags) {
  FontStyle font = base;
  font.weight = (flags & kFormatBold) ? kWeightBold : kWeightNormal;
  font.italic = (flags & kFormatItalic) != 0;
  font.underline = (flags & kFormatUnderline) != 0;
  font.strikeOut = (flags & kFormatStrikeOut) != 0;
  return font;
}

ResolvedCell ResolveCell(const CellFormat& cell, const CellFormat& row, const CellFormat& column,
                         bool selected, const ListPalette& palette, const FontStyle& base) {
  const Permissions p = PermissionsOf(cell, row, column);
  ResolvedCell out;
  if (selected) {
    // A selected row has no formats of its own for the colours.
    out.text = palette.highlightText;
    out.background = palette.highlight;
  } else {
    out.text = PickColor(palette.text, kFormatTextColor, &CellFormat::textColor, cell, row,
                         column, p);
    out.background = PickColor(palette.background, kFormatBkColor, &CellFormat::bkColor, cell,
                               row, column, p);
  }

  // In merge order: column, row, cell; a later one wins.
  const CellFormat* styled[3];
  int count = 0;
  if (p.column && column.HasStyle()) styled[count++] = &column;
  if (p.row && row.HasStyle()) styled[count++] = &row;
  if (cell.HasStyle()) styled[count++] = &cell;
  if (count == 1) {
    out.font = StyleFontOf(base, styled[0]->flags);
  } else if (count > 1) {
    FontStyle merged = base;
    for (int i = 0; i < count; ++i) ApplyDifferences(merged, StyleFontOf(base, styled[i]->flags), base);
    out.font = merged;
  }
  return out;
}

}  // namespace kvx
