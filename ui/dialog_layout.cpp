#include "ui/dialog_layout.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kvx {
namespace {

constexpr int kDialogFontPoints = 9;

QRect ToQRect(const ControlRect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

QFont DialogFont() {
  QFont font;
  // Noto first: WenQuanYi Micro Hei maps "℃" and "℉" to empty glyphs.
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  font.setPointSize(kDialogFontPoints);
  return font;
}

QLabel* MakeValueLabel(QWidget* parent) {
  auto* value = new QLabel(parent);
  QFont bold = DialogFont();
  bold.setBold(true);
  value->setFont(bold);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return value;
}

DialogFontMetrics MeasureDialogFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabet = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {AverageCharWidth(alphabet), metrics.height()};
}

void PlaceControl(QWidget* control, const ControlRect& dialogUnits, const DialogFontMetrics& font) {
  control->setGeometry(ToQRect(DialogRectToPixels(dialogUnits, font)));
}

void WidenToText(QWidget* control) {
  auto* label = qobject_cast<QLabel*>(control);
  const bool widens = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                      qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control);
  if (widens && control->sizeHint().width() > control->width())
    control->resize(control->sizeHint().width(), control->height());
}

void WidenToTexts(QWidget* parent) {
  for (QWidget* control : parent->findChildren<QWidget*>()) WidenToText(control);
}

namespace {

// The controls that take Tab focus, looking into plain containers only:
// a composite control (a spin box, a list) keeps its inner parts.
void CollectTabStops(QWidget* parent, std::vector<QWidget*>& stops) {
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    const bool container = qobject_cast<QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject ||
                           w->metaObject() == &QFrame::staticMetaObject;
    if (w->focusPolicy() & Qt::TabFocus)
      stops.push_back(w);
    else if (container)
      CollectTabStops(w, stops);
  }
}

}  // namespace

std::vector<QWidget*> ReadingTabStops(QWidget* parent) {
  std::vector<QWidget*> stops;
  CollectTabStops(parent, stops);
  const auto at = [parent](QWidget* w) { return w->mapTo(parent, QPoint(0, 0)); };
  std::stable_sort(stops.begin(), stops.end(), [&at](QWidget* a, QWidget* b) {
    const QPoint pa = at(a), pb = at(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return stops;
}

void SetReadingTabOrder(QWidget* parent) {
  const std::vector<QWidget*> stops = ReadingTabStops(parent);
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void MoveByGrowth(QWidget* control, int dx, int dy, GrowthMode mode, int flags) {
  const QRect g = control->geometry();
  if (const auto moved = MoveByGrowth(ControlRect{g.x(), g.y(), g.width(), g.height()}, dx, dy,
                                      mode, flags))
    control->setGeometry(ToQRect(*moved));
}

}  // namespace kvx
