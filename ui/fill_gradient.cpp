#include "ui/fill_gradient.h"

#include <QPainter>
#include <QRect>

#include <algorithm>

#include "ui/qt_colorref.h"

namespace kvx {

namespace {

int Blend(int from, int to, int line, int lines) {
  return std::clamp(from + line * (to - from) / lines, 0, 255);
}

}  // namespace

ColorRef GradientLineColor(ColorRef from, ColorRef to, int line, int lines) {
  return Rgb(Blend(RedOf(from), RedOf(to), line, lines),
             Blend(GreenOf(from), GreenOf(to), line, lines),
             Blend(BlueOf(from), BlueOf(to), line, lines));
}

void FillGradient(QPainter& painter, const QRect& rect, ColorRef from, ColorRef to, int direction) {
  const bool rows = direction == kGradientRows;
  const int lines = rows ? rect.height() : rect.width();
  for (int i = 0; i < lines; ++i) {
    const QColor color = ToQColor(GradientLineColor(from, to, i, lines));
    if (rows)
      painter.fillRect(rect.left(), rect.top() + i, rect.width(), 1, color);
    else
      painter.fillRect(rect.left() + i, rect.top(), 1, rect.height(), color);
  }
}

}  // namespace kvx
