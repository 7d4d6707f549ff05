// A combo box for paths: texts that do not fit are elided in the middle,
// so that two mount points with one beginning (/srv/scratch/mnt1 and
// /srv/scratch/mnt2) stay apart; its list is as wide as its widest text.
#pragma once

#include <QComboBox>

namespace kvx {

class CElidingComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CElidingComboBox(QWidget* parent = nullptr);

  // The current text as the closed box shows it: whole when it fits,
  // else elided in the middle.
  QString shownText() const;
  // Makes the list wide enough for the widest item; call after filling it.
  void FitListToItems();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int TextRoom() const;
};

}  // namespace kvx
