// Blending fills of the charts and of the main window's background.
#pragma once

#include "ui/colorref.h"

class QPainter;
class QRect;

namespace kvx {

// Directions of FillGradient.
inline constexpr int kGradientRows = 1;     // lines from top to bottom
inline constexpr int kGradientColumns = 0;  // lines from left to right (any other value)

// The colour of line i of lines: each channel from + i × (to − from) ÷ lines.
ColorRef GradientLineColor(ColorRef from, ColorRef to, int line, int lines);

// Fills rect with 1-pixel lines blending from `from` to `to`; nothing for
// an empty rectangle.
void FillGradient(QPainter& painter, const QRect& rect, ColorRef from, ColorRef to, int direction);

}  // namespace kvx
