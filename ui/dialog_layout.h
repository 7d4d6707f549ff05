// The dialog font and the placing of controls in dialog units, for every
// window built from a dialog template.
#pragma once

#include <QFont>

#include "ui/dialog_units.h"

class QWidget;

namespace kvx {

// The dialog font (also the labels' default GUI font): a CJK face at 9 pt.
QFont DialogFont();
// The dialog font made bold: the pages' result values.
QFont BoldDialogFont();

// The metrics of a font from which dialog units are converted.
DialogFontMetrics MeasureDialogFont(const QFont& font);

// Places a control at its template rectangle (dialog units).
void PlaceControl(QWidget* control, const ControlRect& dialogUnits, const DialogFontMetrics& font);

// Moves and grows a control within its parent as the pure MoveByGrowth
// says; any other mode leaves it untouched.
void MoveByGrowth(QWidget* control, int dx, int dy, GrowthMode mode, int flags);

}  // namespace kvx
