#include "pages/styled_list.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>

#include "ui/dialog_layout.h"
#include "pages/health_view.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

constexpr ColorRef kGrey = Rgb(224, 224, 224);

// Two rows of the same text in a list whose first column is grey.
struct TwoRows {
  TwoRows() {
    list.setFont(DialogFont());
    list.setFocusPolicy(Qt::NoFocus);  // no focus frame over the current row
    list.resize(360, 120);
    list.InsertColumn(0, QStringLiteral("ID"), Qt::AlignLeft, 200);
    list.InsertColumn(1, QStringLiteral("数据"), Qt::AlignLeft, 80);
    list.SetColumnBkColor(0, kGrey);
    list.SetColumnStyle(0, kFormatBkColor);
    for (int r = 0; r < 2; ++r) {
      list.InsertItem(r, QStringLiteral("(05) 重映射扇区计数"));
      list.SetItemText(r, 1, QStringLiteral("12345"));
    }
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  QImage Picture() { return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QRect Cell(int row, int column) {
    return list.visualRect(list.model()->index(row, column));
  }
  CStyledListCtrl list;
};

// Pixels of the text itself: darker than any background the list uses.
int Ink(const QImage& image, const QRect& rect) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += qGray(image.pixel(x, y)) < 60;
  return n;
}

QRgb Background(const QImage& image, const QRect& cell) {
  return image.pixel(cell.right() - 2, cell.center().y());
}

TEST(CStyledListCtrl, FailedRowIsPaintedRedAndBold) {
  TwoRows t;
  const auto failed = RowFormatFor(AttributeStatus::Failed);
  ASSERT_TRUE(failed);
  t.list.SetRowBkColor(1, failed->bkColor);
  t.list.SetRowStyle(1, failed->flags);
  const QImage image = t.Picture();
  test::SaveScreenshot(image, QStringLiteral("styled_list_failed_row"));

  EXPECT_EQ(qRgb(224, 224, 224), Background(image, t.Cell(0, 0)));  // column format
  EXPECT_EQ(qRgb(255, 255, 255), Background(image, t.Cell(0, 1)));
  for (int c = 0; c < 2; ++c) EXPECT_EQ(qRgb(255, 48, 48), Background(image, t.Cell(1, c)));
  // The same text, drawn bold, leaves clearly more ink.
  for (int c = 0; c < 2; ++c) {
    const int normal = Ink(image, t.Cell(0, c));
    const int bold = Ink(image, t.Cell(1, c));
    EXPECT_GT(normal, 20) << c;
    EXPECT_GT(bold, normal * 6 / 5) << c;
  }
}

TEST(CStyledListCtrl, SelectedRowShowsTheHighlightAndKeepsItsFont) {
  TwoRows t;
  t.list.SetRowBkColor(1, Rgb(255, 48, 48));
  t.list.SetRowStyle(1, kFormatBkColor | kFormatBold);
  const int boldInk = Ink(t.Picture(), t.Cell(1, 1));
  t.list.topLevelItem(1)->setSelected(true);
  const QImage image = t.Picture();
  test::SaveScreenshot(image, QStringLiteral("styled_list_selected_row"));
  const QColor highlight = t.list.palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(highlight.rgb(), Background(image, t.Cell(1, 0)));
  EXPECT_EQ(highlight.rgb(), Background(image, t.Cell(1, 1)));
  EXPECT_TRUE(t.list.topLevelItem(1)->isSelected());
  const ResolvedCell cell = t.list.Resolve(t.list.model()->index(1, 1), true);
  ASSERT_TRUE(cell.font);
  EXPECT_EQ(700, cell.font->weight);
  // Light text on the highlight: the bold strokes show as light pixels now.
  int light = 0;
  const QRect r = t.Cell(1, 1);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) light += qGray(image.pixel(x, y)) > 200;
  EXPECT_GT(light, boldInk / 2);
}

TEST(CStyledListCtrl, DeletingRowsDropsTheirFormatsButNotTheColumns) {
  TwoRows t;
  t.list.SetRowBkColor(0, Rgb(255, 255, 48));
  t.list.SetRowStyle(0, kFormatBkColor);
  t.list.SetCellBkColor(1, 1, Rgb(0, 0, 255));
  t.list.SetCellStyle(1, 1, kFormatBkColor);
  EXPECT_EQ(Rgb(0, 0, 255), t.list.Resolve(t.list.model()->index(1, 1), false).background);
  t.list.DeleteAllItems();
  EXPECT_EQ(0, t.list.ItemCount());
  ASSERT_EQ(0, t.list.InsertItem(0, QStringLiteral("a")));
  ASSERT_EQ(1, t.list.InsertItem(5, QStringLiteral("b")));  // past the end: appended
  EXPECT_EQ(kGrey, t.list.Resolve(t.list.model()->index(0, 0), false).background);
  EXPECT_EQ(Rgb(255, 255, 255), t.list.Resolve(t.list.model()->index(1, 1), false).background);
  EXPECT_TRUE(t.list.DeleteItem(0));
  EXPECT_FALSE(t.list.DeleteItem(3));
  EXPECT_EQ(QStringLiteral("b"), t.list.ItemText(0, 0));
  EXPECT_FALSE(t.list.SetRowStyle(1, kFormatBold));
}

TEST(CStyledListCtrl, ColumnInsertedBetweenKeepsTextsAndFormatsInPlace) {
  TwoRows t;
  ASSERT_EQ(1, t.list.InsertColumn(1, QStringLiteral("当前"), Qt::AlignRight, 50));
  EXPECT_EQ(3, t.list.columnCount());
  EXPECT_EQ(QStringLiteral("当前"), t.list.headerItem()->text(1));
  EXPECT_EQ(QStringLiteral("数据"), t.list.headerItem()->text(2));
  EXPECT_EQ(50, t.list.columnWidth(1));
  EXPECT_EQ(80, t.list.columnWidth(2));
  EXPECT_EQ(QStringLiteral("12345"), t.list.ItemText(0, 2));
  EXPECT_EQ(QString(), t.list.ItemText(0, 1));
  EXPECT_EQ(kGrey, t.list.Resolve(t.list.model()->index(0, 0), false).background);
  EXPECT_EQ(Qt::AlignRight, t.list.ColumnAlignment(1));
  EXPECT_EQ(-1, t.list.InsertColumn(-1, QStringLiteral("x"), Qt::AlignLeft));
}

}  // namespace
}  // namespace kvx
