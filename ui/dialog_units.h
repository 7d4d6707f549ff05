// Dialog-template geometry: dialog units to pixels from the dialog font,
// and the move-and-grow rule by which controls follow a window's growth.
#pragma once

#include <optional>

namespace kvx {

// What the conversion needs of the dialog font, in pixels.
struct DialogFontMetrics {
  int averageCharWidth = 0;  // one horizontal dialog unit is a quarter of it
  int height = 0;            // one vertical dialog unit is an eighth of it
};

// A control's rectangle: position in the parent's client area and size.
struct ControlRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ControlRect&) const = default;
};

// The average character width of a font whose 52 letters "A" to "Z" and
// "a" to "z" are alphabetWidth pixels wide together, rounded as the
// dialog manager does.
int AverageCharWidth(int alphabetWidth);

// A horizontal and a vertical distance in dialog units, in pixels.
int DialogUnitsToPixelsX(int units, const DialogFontMetrics& font);
int DialogUnitsToPixelsY(int units, const DialogFontMetrics& font);

// A template rectangle in pixels. Both edges are converted, so controls
// that touch in the template touch on the screen.
ControlRect DialogRectToPixels(const ControlRect& dialogUnits, const DialogFontMetrics& font);

// Where a control goes when its window grows (the values are the
// templates' mode numbers).
enum class GrowthMode : int {
  kFollowRight = 1,
  kStay = 2,
  kFollowBottom = 3,
  kFollowHalfWidth = 4,
  kFollowRightHalfHeight = 5,  // the right edge and half the height
  kFollowBottomRight = 6,
};

// Which of the growth MoveByGrowth adds to the control's size.
enum GrowthFlags : int {
  kGrowNone = 0,
  kGrowWidth = 1,
  kGrowHeight = 2,
};

// The control's rectangle after its window grew by dx, dy in this mode,
// with the flags' growth added to its size; nothing for a value outside
// the modes: the control is not touched.
std::optional<ControlRect> MoveByGrowth(const ControlRect& control, int dx, int dy, GrowthMode mode,
                                        int flags);

}  // namespace kvx
