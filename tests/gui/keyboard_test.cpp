// The window through the keyboard and a screen reader's eyes (Qt's
// accessibility interface): named picture buttons, every page's controls
// met by Tab in reading order, the options dialog worked without a mouse.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "app/main_dialog.h"
#include "app/options_dialog.h"
#include "app/page_table.h"
#include "jobs/power_scheme.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/gui/recorded_sata_window.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::FakeDiskSystem;
using test::LoadHexDump;

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(QAccessible::Name) : QString();
}

// Tab enters a group of radio buttons at its checked one; the arrow keys
// move within it.
bool UncheckedRadio(QWidget* w) {
  auto* radio = qobject_cast<QRadioButton*>(w);
  return radio && radio->autoExclusive() && !radio->isChecked();
}

class KeyboardTest : public test::RecordedSataWindowTest {
 protected:
  KeyboardTest() : RecordedSataWindowTest(false) {}
};

TEST_F(KeyboardTest, PictureButtonsAreNamedAndExplained) {
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  const QStringList names = {QStringLiteral("复制信息到剪贴板"), QStringLiteral("复制截图到剪贴板"),
                             QStringLiteral("保存屏幕截图"), QStringLiteral("选项"),
                             QStringLiteral("最小化到系统托盘")};
  QStringList found;
  for (QPushButton* b : window.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!b->text().isEmpty()) continue;
    SCOPED_TRACE(b->toolTip().toStdString());
    EXPECT_EQ(QAccessible::Button, QAccessible::queryAccessibleInterface(b)->role());
    EXPECT_EQ(b->toolTip(), AccessibleName(b));
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);
    found << AccessibleName(b);
  }
  EXPECT_EQ(names, found);
}

// Tab from the page's first control meets every control of the page once,
// row by row, before it leaves the page.
TEST_F(KeyboardTest, TabWalksEveryPageInReadingOrder) {
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (int i = 0; i < kPageCount; ++i) {
    window.sheet()->setCurrentIndex(i);
    QWidget* page = window.page(i);
    SCOPED_TRACE(window.sheet()->tabText(i).toStdString());
    std::vector<QWidget*> stops;
    for (QWidget* w : page->findChildren<QWidget*>())
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled() && !w->focusProxy() &&
          !qobject_cast<QWidget*>(w->parent())->inherits("QAbstractSpinBox") && !UncheckedRadio(w))
        stops.push_back(w);
    ASSERT_FALSE(stops.empty());
    QWidget* first = *std::min_element(stops.begin(), stops.end(), [page](QWidget* a, QWidget* b) {
      const QPoint pa = a->mapTo(page, QPoint()), pb = b->mapTo(page, QPoint());
      return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> met;
    for (QWidget* at = QApplication::focusWidget(); at && page->isAncestorOf(at) && met.size() <= stops.size();
         at = QApplication::focusWidget()) {
      met.push_back(at);
      QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_EQ(stops.size(), met.size());
    for (QWidget* w : stops)
      EXPECT_NE(met.end(), std::find(met.begin(), met.end(), w)) << w->metaObject()->className();
    for (size_t k = 1; k < met.size(); ++k) {
      const QPoint before = met[k - 1]->mapTo(page, QPoint()), now = met[k]->mapTo(page, QPoint());
      EXPECT_TRUE(before.y() < now.y() || (before.y() == now.y() && before.x() < now.x()))
          << AccessibleName(met[k]).toStdString();
    }
  }
}

// The sheet without a mouse: Tab goes from the tree through the page to
// OK and Cancel, the arrow keys choose the page, and the buttons answer
// their accessible press action.
TEST_F(KeyboardTest, OptionsDialogWorksFromTheKeyboard) {
  AppSettings working;
  working.temperatureUnits = 1;
  COptionsSheet sheet(nullptr, working, {});
  sheet.show();
  QApplication::setActiveWindow(&sheet);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  sheet.tree()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sheet.tree(), Qt::Key_Down);
  EXPECT_EQ(1, sheet.CurrentPage());

  QStringList chain;
  QWidget* at = sheet.tree();
  for (int k = 0; k < 12 && at != sheet.cancelButton(); ++k) {
    QTest::keyClick(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
    ASSERT_NE(nullptr, at);
    chain << AccessibleName(at);
  }
  ASSERT_EQ(sheet.cancelButton(), at) << chain.join(u'|').toStdString();
  ASSERT_GE(chain.size(), 4);
  EXPECT_EQ(QStringLiteral("确定"), chain[chain.size() - 2]);
  EXPECT_EQ(QStringLiteral("取消"), chain.back());

  QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(sheet.okButton());
  ASSERT_NE(nullptr, ok->actionInterface());
  EXPECT_TRUE(ok->state().focusable);
  QSignalSpy pressed(sheet.okButton(), &QPushButton::clicked);
  ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press is an animated click: it lands a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&pressed] { return pressed.count() == 1; }));
}

}  // namespace
}  // namespace kvx
