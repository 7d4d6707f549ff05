// The one conversion from a COLORREF to the colour Qt paints with.
#pragma once

#include <QColor>

#include "ui/colorref.h"

namespace kvx {

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace kvx
