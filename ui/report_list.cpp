#include "ui/report_list.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace kvx {

QTreeWidget* MakeReportList(QWidget* parent, std::initializer_list<int> columnWidths) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(static_cast<int>(columnWidths.size()));
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setStretchLastSection(false);
  int column = 0;
  for (const int width : columnWidths) list->setColumnWidth(column++, width);
  return list;
}

}  // namespace kvx
