#include "pages/legend_box.h"

#include <QPainter>

#include "ui/dialog_layout.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr int kSquare = 8;
constexpr int kCaptionLeft = 10;

}  // namespace

CLegendBox::CLegendBox(QWidget* parent) : QWidget(parent) { setFont(DialogFont()); }

void CLegendBox::SetColor(ColorRef color) {
  color_ = color;
  update();
}

void CLegendBox::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void CLegendBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int top = (height() - 6) / 2;
  const QRect square(0, top, kSquare, kSquare);
  painter.fillRect(square, ToQColor(color_));
  painter.setPen(Qt::black);
  painter.drawRect(square.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(kCaptionLeft, 0, width() - kCaptionLeft, height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}

}  // namespace kvx
