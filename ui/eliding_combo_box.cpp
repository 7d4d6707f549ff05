#include "ui/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace kvx {

CElidingComboBox::CElidingComboBox(QWidget* parent) : QComboBox(parent) {
  view()->setTextElideMode(Qt::ElideMiddle);
}

int CElidingComboBox::TextRoom() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The styles draw the label a few pixels inside the edit field.
  constexpr int kLabelInset = 6;
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() -
         kLabelInset;
}

QString CElidingComboBox::shownText() const {
  return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, TextRoom());
}

void CElidingComboBox::FitListToItems() {
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
  view()->setMinimumWidth(widest + fontMetrics().averageCharWidth() * 4);
}

void CElidingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = shownText();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace kvx
