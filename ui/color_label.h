// A label with its own text colour, background colour and font weight.
#pragma once

#include <QFont>
#include <QLabel>

#include "ui/colorref.h"

namespace kvx {

class CColorLabel : public QLabel {
 public:
  explicit CColorLabel(QWidget* parent = nullptr);

  void SetText(const QString& text);
  // Stores the colour and repaints at once.
  void SetTextColor(ColorRef color);
  // Weight 700 or 400 with the same face and size; repaints at once.
  void SetBold(bool bold);
  // Takes effect at the label's next repaint.
  void SetBackgroundColor(ColorRef color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorRef textColor_ = kWindowTextColor;
  ColorRef backgroundColor_ = kButtonFaceColor;
  QFont font_;
};

}  // namespace kvx
