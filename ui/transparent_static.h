// A label with no background of its own, drawn over whatever its parent
// painted beneath it (the main window's gradient band).
#pragma once

#include <QFont>
#include <QLabel>

namespace kvx {

// Qt composes a child that paints no background over a fresh paint of its
// parent on every update, so a changed text never leaves remains of the old
// one and no copy of the parent's pixels is needed.
class CTransparentStatic : public QLabel {
 public:
  explicit CTransparentStatic(QWidget* parent = nullptr);

  // Weight 700 or 400 with the same face and size; redraws.
  void SetBold(bool bold);

 private:
  QFont font_;
};

}  // namespace kvx
