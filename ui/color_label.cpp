#include "ui/color_label.h"

#include <QPainter>
#include <QPalette>

#include "ui/dialog_layout.h"
#include "ui/qt_colorref.h"

namespace kvx {

CColorLabel::CColorLabel(QWidget* parent) : QLabel(parent), font_(DialogFont()) {
  setFont(font_);
  SetTextColor(textColor_);
}

void CColorLabel::SetText(const QString& text) { setText(text); }

void CColorLabel::SetTextColor(ColorRef color) {
  textColor_ = color;
  // The disabled group keeps the style's grey, as a disabled static shows.
  QPalette p = palette();
  p.setColor(QPalette::Active, QPalette::WindowText, ToQColor(color));
  p.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(color));
  setPalette(p);
  repaint();
}

void CColorLabel::SetBold(bool bold) {
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);
  setFont(font_);
  repaint();
}

void CColorLabel::SetBackgroundColor(ColorRef color) { backgroundColor_ = color; }

void CColorLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backgroundColor_));
  }
  QLabel::paintEvent(event);
}

}  // namespace kvx
