#include "ui/dialog_units.h"

#include <cstdint>

namespace kvx {
namespace {

constexpr int kLetters = 26;
constexpr int kUnitsPerCharWidth = 4;
constexpr int kUnitsPerCharHeight = 8;

// a × b ÷ c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = c / 2;
  const int64_t q = product >= 0 ? (product + half) / c : (product - half) / c;
  return static_cast<int>(q);
}

}  // namespace

int AverageCharWidth(int alphabetWidth) { return (alphabetWidth / kLetters + 1) / 2; }

int DialogUnitsToPixelsX(int units, const DialogFontMetrics& font) {
  return MulDivRound(units, font.averageCharWidth, kUnitsPerCharWidth);
}

int DialogUnitsToPixelsY(int units, const DialogFontMetrics& font) {
  return MulDivRound(units, font.height, kUnitsPerCharHeight);
}

ControlRect DialogRectToPixels(const ControlRect& du, const DialogFontMetrics& font) {
  const int left = DialogUnitsToPixelsX(du.left, font);
  const int top = DialogUnitsToPixelsY(du.top, font);
  return {left, top, DialogUnitsToPixelsX(du.left + du.width, font) - left,
          DialogUnitsToPixelsY(du.top + du.height, font) - top};
}

std::optional<ControlRect> MoveByGrowth(const ControlRect& c, int dx, int dy, GrowthMode mode,
                                        int flags) {
  ControlRect moved = c;
  switch (mode) {
    case GrowthMode::kFollowRight: moved.left += dx; break;
    case GrowthMode::kStay: break;
    case GrowthMode::kFollowBottom: moved.top += dy; break;
    case GrowthMode::kFollowHalfWidth: moved.left += dx / 2; break;
    case GrowthMode::kFollowRightHalfHeight: moved.left += dx; moved.top += dy / 2; break;
    case GrowthMode::kFollowBottomRight: moved.left += dx; moved.top += dy; break;
    default: return std::nullopt;
  }
  if (flags & kGrowWidth) moved.width += dx;
  if (flags & kGrowHeight) moved.height += dy;
  return moved;
}

}  // namespace kvx
