#include "pages/styled_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ui/qt_colorref.h"

namespace kvx {
namespace {

// Where an item keeps its formats: every column its cell format, column 0
// also the row's format.
constexpr int kCellFormatRole = Qt::UserRole + 1;
constexpr int kRowFormatRole = Qt::UserRole + 2;

ColorRef ToColorRef(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

CellFormat FormatAt(const QModelIndex& index, int role) {
  const QVariant v = index.data(role);
  return v.isValid() ? v.value<CellFormat>() : CellFormat{};
}

FontStyle StyleOf(const QFont& font) {
  return {font.weight(), font.italic(), font.underline(), font.strikeOut()};
}

QFont FontOf(QFont font, const FontStyle& style) {
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  font.setStrikeOut(style.strikeOut);
  return font;
}

// Paints each cell with the colours and font its formats resolve to.
class StyledCellDelegate : public QStyledItemDelegate {
 public:
  explicit StyledCellDelegate(CStyledListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const ResolvedCell cell = list_->Resolve(index, opt.state & QStyle::State_Selected);
    // The resolved colours already are the highlight of a selected row.
    opt.state &= ~QStyle::State_Selected;
    opt.backgroundBrush = ToQColor(cell.background);
    opt.palette.setColor(QPalette::Text, ToQColor(cell.text));
    if (cell.font) {
      opt.font = FontOf(list_->font(), *cell.font);
      opt.fontMetrics = QFontMetrics(opt.font);
    }
    opt.displayAlignment = list_->ColumnAlignment(index.column()) | Qt::AlignVCenter;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  }

 private:
  CStyledListCtrl* list_;
};

}  // namespace

CStyledListCtrl::CStyledListCtrl(QWidget* parent)
    : QTreeWidget(parent),
      highlightText_(ToColorRef(palette().color(QPalette::Active, QPalette::HighlightedText))),
      highlight_(ToColorRef(palette().color(QPalette::Active, QPalette::Highlight))) {
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setItemDelegate(new StyledCellDelegate(this));
}

int CStyledListCtrl::InsertColumn(int index, const QString& heading, Qt::Alignment alignment,
                                  int width) {
  if (index < 0) return -1;
  const int count = static_cast<int>(columns_.size());
  index = std::min(index, count);
  columns_.insert(columns_.begin() + index, Column{heading, alignment, CellFormat{}});
  setColumnCount(count + 1);
  // The cells and widths right of the new column move one place on; the
  // row format stays with column 0.
  for (int r = 0; r < topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = topLevelItem(r);
    for (int c = count; c > index; --c) {
      item->setText(c, item->text(c - 1));
      item->setData(c, kCellFormatRole, item->data(c - 1, kCellFormatRole));
    }
    item->setText(index, QString());
    item->setData(index, kCellFormatRole, QVariant());
  }
  for (int c = count; c > index; --c) setColumnWidth(c, columnWidth(c - 1));
  setColumnWidth(index, width != -1 ? width : header()->defaultSectionSize());
  for (int c = 0; c <= count; ++c) {
    headerItem()->setText(c, columns_[c].heading);
    headerItem()->setTextAlignment(c, columns_[c].alignment | Qt::AlignVCenter);
  }
  return index;
}

int CStyledListCtrl::InsertItem(int row, const QString& text) {
  if (row < 0 || columns_.empty()) return -1;
  row = std::min(row, topLevelItemCount());
  auto* item = new QTreeWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setText(0, text);
  insertTopLevelItem(row, item);
  return row;
}

bool CStyledListCtrl::SetItemText(int row, int column, const QString& text) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item || column < 0 || column >= static_cast<int>(columns_.size())) return false;
  item->setText(column, text);
  return true;
}

QString CStyledListCtrl::ItemText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(column) : QString();
}

template <typename Change>
bool CStyledListCtrl::ChangeItemFormat(int row, int column, int role, Change change) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item || column < 0 || column >= static_cast<int>(columns_.size())) return false;
  const QVariant old = item->data(column, role);
  CellFormat format = old.isValid() ? old.value<CellFormat>() : CellFormat{};
  change(format);
  item->setData(column, role, QVariant::fromValue(format));
  return true;
}

template <typename Change>
bool CStyledListCtrl::ChangeColumnFormat(int column, Change change) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return false;
  change(columns_[column].format);
  viewport()->update();
  return true;
}

bool CStyledListCtrl::SetRowStyle(int row, uint32_t flags) {
  return ChangeItemFormat(row, 0, kRowFormatRole, [flags](CellFormat& f) { f.flags = flags; });
}

bool CStyledListCtrl::SetRowBkColor(int row, ColorRef color) {
  return ChangeItemFormat(row, 0, kRowFormatRole, [color](CellFormat& f) { f.bkColor = color; });
}

bool CStyledListCtrl::SetColumnStyle(int column, uint32_t flags) {
  return ChangeColumnFormat(column, [flags](CellFormat& f) { f.flags = flags; });
}

bool CStyledListCtrl::SetColumnBkColor(int column, ColorRef color) {
  return ChangeColumnFormat(column, [color](CellFormat& f) { f.bkColor = color; });
}

bool CStyledListCtrl::SetCellStyle(int row, int column, uint32_t flags) {
  return ChangeItemFormat(row, column, kCellFormatRole, [flags](CellFormat& f) { f.flags = flags; });
}

bool CStyledListCtrl::SetCellBkColor(int row, int column, ColorRef color) {
  return ChangeItemFormat(row, column, kCellFormatRole,
                          [color](CellFormat& f) { f.bkColor = color; });
}

bool CStyledListCtrl::DeleteItem(int row) {
  QTreeWidgetItem* item = takeTopLevelItem(row);
  delete item;
  return item != nullptr;
}

void CStyledListCtrl::DeleteAllItems() { clear(); }

ResolvedCell CStyledListCtrl::Resolve(const QModelIndex& index, bool selected) const {
  const int c = index.column();
  const CellFormat column =
      c >= 0 && c < static_cast<int>(columns_.size()) ? columns_[c].format : CellFormat{};
  const ListPalette colours{ToColorRef(palette().color(QPalette::Active, QPalette::Text)),
                            ToColorRef(palette().color(QPalette::Active, QPalette::Base)),
                            highlightText_, highlight_};
  return ResolveCell(FormatAt(index, kCellFormatRole),
                     FormatAt(index.siblingAtColumn(0), kRowFormatRole), column, selected, colours,
                     StyleOf(font()));
}

Qt::Alignment CStyledListCtrl::ColumnAlignment(int column) const {
  return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column].alignment
                                                                   : Qt::AlignLeft;
}

}  // namespace kvx
