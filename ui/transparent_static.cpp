#include "ui/transparent_static.h"

#include "ui/dialog_layout.h"

namespace kvx {

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent), font_(DialogFont()) {
  setAutoFillBackground(false);
  setFont(font_);
}

void CTransparentStatic::SetBold(bool bold) {
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);
  setFont(font_);
}

}  // namespace kvx
