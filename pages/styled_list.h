// A report-view list whose rows, columns and single cells carry formats
// (text colour, background, font style), combined cell by cell.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <vector>

#include "ui/colorref.h"
#include "pages/style_resolver.h"

namespace kvx {

class CStyledListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CStyledListCtrl(QWidget* parent = nullptr);

  // Inserts a column with an empty format; width -1 keeps the default.
  // Returns the new column's index, or -1.
  int InsertColumn(int index, const QString& heading, Qt::Alignment alignment, int width = -1);
  // Inserts a row without formats; returns its index, or -1.
  int InsertItem(int row, const QString& text);
  bool SetItemText(int row, int column, const QString& text);
  QString ItemText(int row, int column) const;
  int ItemCount() const { return topLevelItemCount(); }

  // Setting flags replaces all of them; a background or text colour is
  // used only once the flags say so (kFormatBkColor, kFormatTextColor).
  bool SetRowStyle(int row, uint32_t flags);
  bool SetRowBkColor(int row, ColorRef color);
  bool SetColumnStyle(int column, uint32_t flags);
  bool SetColumnBkColor(int column, ColorRef color);
  bool SetCellStyle(int row, int column, uint32_t flags);
  bool SetCellBkColor(int row, int column, ColorRef color);

  // Deleting rows drops their row and cell formats; column formats stay.
  bool DeleteItem(int row);
  void DeleteAllItems();

  // How the cell at index is painted, selected or not.
  ResolvedCell Resolve(const QModelIndex& index, bool selected) const;
  Qt::Alignment ColumnAlignment(int column) const;

 private:
  struct Column {
    QString heading;
    Qt::Alignment alignment;
    CellFormat format;
  };
  // Changes the format stored under role in the item's column.
  template <typename Change>
  bool ChangeItemFormat(int row, int column, int role, Change change);
  template <typename Change>
  bool ChangeColumnFormat(int column, Change change);

  std::vector<Column> columns_;
  ColorRef highlightText_;
  ColorRef highlight_;
};

}  // namespace kvx
