// The dialog font and the placing of controls in dialog units, for every
// window built from a dialog template.
#pragma once

#include <QFont>

#include <vector>

#include "ui/dialog_units.h"

class QLabel;
class QWidget;

namespace kvx {

// The dialog font (also the labels' default GUI font): a CJK face at 9 pt.
QFont DialogFont();
// A page's result value field: a label in the bold dialog font, right-aligned.
QLabel* MakeValueLabel(QWidget* parent);

// The metrics of a font from which dialog units are converted.
DialogFontMetrics MeasureDialogFont(const QFont& font);

// Places a control at its template rectangle (dialog units).
void PlaceControl(QWidget* control, const ControlRect& dialogUnits, const DialogFontMetrics& font);

// Widens, to the right, a label, check box or radio button whose text
// needs more room than its template gives (a longer translation); never
// narrows one, leaves other controls alone.
void WidenToText(QWidget* control);
// The same for every control of parent.
void WidenToTexts(QWidget* parent);

// The controls of parent that take Tab focus in their reading order: by
// top edge, then left edge (those inside plain frames and group boxes
// included), so that a keyboard user meets them as the eye does.
std::vector<QWidget*> ReadingTabStops(QWidget* parent);
// Chains parent's controls in that order.
void SetReadingTabOrder(QWidget* parent);

// Moves and grows a control within its parent as the pure MoveByGrowth
// says; any other mode leaves it untouched.
void MoveByGrowth(QWidget* control, int dx, int dy, GrowthMode mode, int flags);

}  // namespace kvx
