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

// Width and height growth flags of MoveByGrowth.
inline constexpr int kGrowWidth = 1;
inline constexpr int kGrowHeight = 2;

// Where a control goes when its window grows by dx, dy. Mode 1 follows the
// right edge, 2 stays, 3 follows the bottom, 4 follows half the width,
// 5 the right edge and half the height, 6 the bottom right corner; the
// flags add the growth to the size. Nothing for any other mode: the
// control is not touched.
std::optional<ControlRect> MoveByGrowth(const ControlRect& control, int dx, int dy, int mode,
                                        int flags);

}  // namespace kvx
