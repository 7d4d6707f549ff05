// A legend entry of the surface map: a coloured square and its caption.
#pragma once

#include <QString>
#include <QWidget>

#include "ui/colorref.h"

namespace kvx {

class CLegendBox : public QWidget {
  Q_OBJECT

 public:
  explicit CLegendBox(QWidget* parent = nullptr);

  void SetColor(ColorRef color);
  void SetCaption(const QString& caption);
  ColorRef color() const { return color_; }
  const QString& caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColorRef color_ = Rgb(0xC0, 0xC0, 0xC0);
  QString caption_;
};

}  // namespace kvx
