// Counting colours in the pictures the widget tests take.
#pragma once

#include <QImage>
#include <QRect>

namespace kvx::test {

// The pixels of exactly that colour (an RGB32 image and a qRgb) within
// area, the whole image by default.
inline int CountPixels(const QImage& image, QRgb colour, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

}  // namespace kvx::test
