#include "ui/dialog_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <QWidget>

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

void MoveByGrowth(QWidget* control, int dx, int dy, GrowthMode mode, int flags) {
  const QRect g = control->geometry();
  if (const auto moved = MoveByGrowth(ControlRect{g.x(), g.y(), g.width(), g.height()}, dx, dy,
                                      mode, flags))
    control->setGeometry(ToQRect(*moved));
}

}  // namespace kvx
