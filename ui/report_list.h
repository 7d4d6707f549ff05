#pragma once

#include <initializer_list>

class QTreeWidget;
class QWidget;

namespace kvx {

// A flat report list on parent: one column per width, no header, no tree
// decoration, uniform rows selected one at a time, the last column not
// stretched.
QTreeWidget* MakeReportList(QWidget* parent, std::initializer_list<int> columnWidths);

}  // namespace kvx
