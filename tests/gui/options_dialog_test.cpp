// The options sheet and its three pages, driven through their controls offscreen.
#include "app/options_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/resources.h"
#include "ui/color_label.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

constexpr const char* kProgram = "/opt/Korvex Pro/korvexpro-launch";

// The test user's entry with its config folder in tree/config.
StartupEntry UserEntry(const test::TempTree& tree, const char* launcher) {
  return {tree.Path("config"), getuid(), getgid(), launcher};
}
constexpr int kGeneral = 0;
constexpr int kBasicTests = 1;
constexpr int kTemperature = 2;

AppSettings Working() {
  AppSettings s;
  s.startMinimized = 0;
  s.temperatureUnits = 1;
  s.temperatureShowBoth = 0;
  s.temperatureTrayIcon = 1;
  s.temperatureColor = Rgb(0, 0, 0);
  s.criticalTemperature = 55;
  s.criticalTemperatureColor = Rgb(255, 0, 0);
  s.testTime = 1;
  s.blockSize = 128;
  return s;
}

class OptionsSheetTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitResources(); }
  void SetUp() override { SetUnattended(true); }
  void TearDown() override { SetUnattended(false); }

  // The sheet, shown on page; the chooser is never the standard dialog here.
  std::unique_ptr<COptionsSheet> Open(int page = kGeneral, StartupEntry entry = {}) {
    if (entry.configHome.empty()) entry = UserEntry(tree_, kProgram);
    auto sheet = std::make_unique<COptionsSheet>(nullptr, working_, entry, chooser_);
    sheet->show();
    sheet->SetCurrentPage(page);
    return sheet;
  }
  // Clicks OK with standard error captured; what it said.
  static std::string ClickOk(COptionsSheet& sheet) {
    testing::internal::CaptureStderr();
    sheet.okButton()->click();
    return testing::internal::GetCapturedStderr();
  }

  test::TempTree tree_;
  AppSettings working_ = Working();
  std::vector<ColorRef> chooserAsked_;
  std::optional<ColorRef> chooserAnswer_;
  ColorChooser chooser_ = [this](ColorRef initial, QWidget*) {
    chooserAsked_.push_back(initial);
    return chooserAnswer_;
  };
};

TEST_F(OptionsSheetTest, HasTheTitleTreeCaptionsIconsAndButtons) {
  auto sheet = Open();
  EXPECT_EQ(QStringLiteral("选项"), sheet->windowTitle());
  EXPECT_EQ(CTreePropSheet::kTreeWidth, sheet->tree()->width());
  ASSERT_EQ(3, sheet->tree()->topLevelItemCount());
  const QStringList captions = {QStringLiteral("常规"), QStringLiteral("基准"), QStringLiteral("温度")};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(captions[i], sheet->tree()->topLevelItem(i)->text(0));
    EXPECT_FALSE(sheet->tree()->topLevelItem(i)->icon(0).pixmap(13, 13).isNull());
  }
  EXPECT_EQ(kGeneral, sheet->CurrentPage());
  EXPECT_EQ(captions[0], sheet->captionLabel()->text());
  EXPECT_EQ(QStringLiteral("确定"), sheet->okButton()->text());
  EXPECT_EQ(QStringLiteral("取消"), sheet->cancelButton()->text());
  EXPECT_EQ(2, sheet->findChildren<QPushButton*>().size());  // no Help button

  // Choosing an entry of the tree shows its page under its caption.
  sheet->tree()->setCurrentItem(sheet->tree()->topLevelItem(kTemperature));
  EXPECT_EQ(kTemperature, sheet->CurrentPage());
  EXPECT_EQ(captions[2], sheet->captionLabel()->text());
  EXPECT_TRUE(sheet->temperaturePage()->isVisible());
  EXPECT_TRUE(sheet->temperaturePage()->shown());
  EXPECT_FALSE(sheet->basicTestsPage()->shown());
}

TEST_F(OptionsSheetTest, OkTakesTheShownPagesFieldsAndCancelTakesNone) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    working_ = Working();
    auto sheet = Open(kBasicTests);
    sheet->basicTestsPage()->speedSlider()->setValue(4);
    sheet->SetCurrentPage(kTemperature);
    sheet->temperaturePage()->criticalEdit()->setText(QStringLiteral("70"));
    if (ok) {
      EXPECT_EQ("", ClickOk(*sheet));
    } else {
      sheet->cancelButton()->click();
    }
    EXPECT_EQ(ok ? QDialog::Accepted : QDialog::Rejected, sheet->result());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ok ? 2.0 : 1.0, working_.testTime);
    EXPECT_EQ(ok ? 70 : 55, working_.criticalTemperature);
  }
}

TEST_F(OptionsSheetTest, SliderPositionsAndTheTestTimesOkStores) {
  struct Case {
    double testTime;
    int position;
    double stored;
  };
  const Case cases[] = {{0.125, 0, 0.125}, {0.25, 1, 0.25}, {0.5, 2, 0.5}, {1, 3, 1},
                        {2, 4, 2},         {0.001, 2, 0.5}, {0.3, 2, 0.5}, {-1, 2, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.testTime);
    working_.testTime = c.testTime;
    auto sheet = Open(kBasicTests);
    EXPECT_EQ(c.position, sheet->basicTestsPage()->speedSlider()->value());
    EXPECT_EQ("", ClickOk(*sheet));
    EXPECT_EQ(c.stored, working_.testTime);
  }
}

TEST_F(OptionsSheetTest, APageNeverShownChangesNothingOnOk) {
  working_.testTime = 0.001;
  working_.criticalTemperature = 999;  // out of range: a shown page would refuse it
  auto sheet = Open(kGeneral);
  EXPECT_EQ("", ClickOk(*sheet));
  EXPECT_EQ(QDialog::Accepted, sheet->result());
  EXPECT_EQ(0.001, working_.testTime);
  EXPECT_EQ(999, working_.criticalTemperature);
}

TEST_F(OptionsSheetTest, BlockSizeListSelectsAndStoresAtOnce) {
  struct Case {
    int32_t blockSize;
    int selected;
  };
  for (const Case& c : {Case{1, 0}, Case{128, 7}, Case{16384, 14}, Case{3, -1}, Case{32768, -1}}) {
    SCOPED_TRACE(c.blockSize);
    working_.blockSize = c.blockSize;
    auto sheet = Open(kBasicTests);
    EXPECT_EQ(c.selected, sheet->basicTestsPage()->blockSizeList()->currentIndex());
  }
  working_.blockSize = 128;
  auto sheet = Open(kBasicTests);
  QComboBox* list = sheet->basicTestsPage()->blockSizeList();
  ASSERT_EQ(15, list->count());
  EXPECT_EQ(QStringLiteral("512 字节"), list->itemText(0));
  EXPECT_EQ(QStringLiteral("64 KB"), list->itemText(7));
  EXPECT_EQ(QStringLiteral("8 MB"), list->itemText(14));
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(256, working_.blockSize);
  sheet->cancelButton()->click();
  EXPECT_EQ(256, working_.blockSize);  // an immediate write; the caller drops the copy on Cancel
}

TEST_F(OptionsSheetTest, UnitButtonsConvertTheCriticalTemperature) {
  auto sheet = Open(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  EXPECT_TRUE(page->celsiusButton()->isChecked());
  struct Step {
    QRadioButton* button;
    const char* shown;
    int32_t units;
  };
  const Step steps[] = {{page->fahrenheitButton(), "131", 2},
                        {page->celsiusButton(), "55", 1},
                        {page->celsiusButton(), "55", 1},
                        {page->fahrenheitButton(), "131", 2},
                        {page->fahrenheitButton(), "131", 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.shown);
    s.button->click();
    EXPECT_EQ(QString::fromLatin1(s.shown), page->criticalEdit()->text());
    EXPECT_EQ(s.units, working_.temperatureUnits);
    EXPECT_EQ(QString::fromLatin1(s.shown).toInt(), working_.criticalTemperature);
  }
}

TEST_F(OptionsSheetTest, AStoredUnitOtherThanCelsiusIsFahrenheit) {
  working_.temperatureUnits = 0;
  working_.criticalTemperature = 131;
  auto sheet = Open(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  EXPECT_TRUE(page->fahrenheitButton()->isChecked());
  page->fahrenheitButton()->click();
  EXPECT_EQ(QStringLiteral("131"), page->criticalEdit()->text());
  page->celsiusButton()->click();
  EXPECT_EQ(QStringLiteral("55"), page->criticalEdit()->text());
}

TEST_F(OptionsSheetTest, CriticalTemperatureOutsideTheRangeIsRefused) {
  const std::string message = std::string("Korvex Pro: ") + kCriticalRangeMessage + "\n";
  struct Case {
    const char* typed;
    bool accepted;
    int32_t stored;
  };
  const Case cases[] = {{"301", false, 55}, {"-1", false, 55},  {"abc", false, 55},
                        {"", false, 55},    {"4.5", false, 55}, {"0", true, 0},
                        {"300", true, 300}, {" 42 ", true, 42}};
  for (const bool fromOtherPage : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (fromOtherPage ? " from another page" : ""));
      working_ = Working();
      auto sheet = Open(kTemperature);
      sheet->temperaturePage()->criticalEdit()->setText(QString::fromLatin1(c.typed));
      if (fromOtherPage) sheet->SetCurrentPage(kGeneral);
      EXPECT_EQ(c.accepted ? "" : message, ClickOk(*sheet));
      EXPECT_EQ(!c.accepted, sheet->isVisible());
      EXPECT_EQ(c.accepted ? QDialog::Accepted : QDialog::Rejected, sheet->result());
      if (!c.accepted) {
        EXPECT_EQ(kTemperature, sheet->CurrentPage());
      }
      EXPECT_EQ(c.stored, working_.criticalTemperature);
    }
  }
}

TEST_F(OptionsSheetTest, AUnitClickWithAnUnreadableValueKeepsTheUnit) {
  auto sheet = Open(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  page->criticalEdit()->setText(QStringLiteral("abc"));
  testing::internal::CaptureStderr();
  page->fahrenheitButton()->click();
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(kCriticalRangeMessage));
  EXPECT_TRUE(page->celsiusButton()->isChecked());
  EXPECT_EQ(1, working_.temperatureUnits);
  EXPECT_EQ(QStringLiteral("abc"), page->criticalEdit()->text());
}

TEST_F(OptionsSheetTest, UpDownStepsWithinTheRange) {
  struct Case {
    const char* typed;
    bool up;
    const char* shown;
  };
  const Case cases[] = {{"55", true, "56"},   {"55", false, "54"}, {"300", true, "300"},
                        {"0", false, "0"},    {"999", false, "299"}, {"abc", true, "56"},
                        {"-7", true, "1"}};
  auto sheet = Open(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.up ? " up" : " down"));
    page->criticalEdit()->setText(QString::fromLatin1(c.typed));
    (c.up ? page->upButton() : page->downButton())->click();
    EXPECT_EQ(QString::fromLatin1(c.shown), page->criticalEdit()->text());
  }
  page->criticalEdit()->setText(QStringLiteral("55"));
  QTest::keyClick(page->criticalEdit(), Qt::Key_Up);
  EXPECT_EQ(QStringLiteral("56"), page->criticalEdit()->text());
}

TEST_F(OptionsSheetTest, CheckBoxesStoreAtOnce) {
  auto sheet = Open(kGeneral);
  sheet->generalPage()->minimizedBox()->click();
  EXPECT_EQ(1, working_.startMinimized);
  sheet->SetCurrentPage(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  EXPECT_TRUE(page->trayIconBox()->isChecked());
  EXPECT_FALSE(page->showBothBox()->isChecked());
  page->trayIconBox()->click();
  page->showBothBox()->click();
  EXPECT_EQ(0, working_.temperatureTrayIcon);
  EXPECT_EQ(1, working_.temperatureShowBoth);
}

TEST_F(OptionsSheetTest, StartupBoxWritesTheEntryAtOnce) {
  const StartupEntry entry = UserEntry(tree_, kProgram);
  {
    auto sheet = Open(kGeneral, entry);
    QCheckBox* box = sheet->generalPage()->startupBox();
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(IsStartupEntryPresent(entry));
    sheet->cancelButton()->click();
  }
  EXPECT_TRUE(IsStartupEntryPresent(entry));
  {
    auto sheet = Open(kGeneral, entry);
    QCheckBox* box = sheet->generalPage()->startupBox();
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(IsStartupEntryPresent(entry));
  }
  // Another copy's entry at another path opens unchecked.
  ASSERT_TRUE(AddStartupEntry(UserEntry(tree_, "/usr/bin/korvexpro-launch")));
  auto sheet = Open(kGeneral, entry);
  EXPECT_FALSE(sheet->generalPage()->startupBox()->isChecked());
}

TEST_F(OptionsSheetTest, AFailedStartupChangeSaysSoAndPutsTheBoxBack) {
  test::TempTree blocked;
  blocked.Write("config", "a file where the folder should be");
  const StartupEntry unwritable = UserEntry(blocked, kProgram);
  const StartupEntry vanishing = UserEntry(tree_, kProgram);
  ASSERT_TRUE(AddStartupEntry(vanishing));
  struct Case {
    StartupEntry entry;
    bool wasChecked;
  };
  for (const Case& c : {Case{unwritable, false}, Case{vanishing, true}}) {
    const StartupEntry& entry = c.entry;
    const bool wasChecked = c.wasChecked;
    SCOPED_TRACE(entry.configHome);
    auto sheet = Open(kGeneral, entry);
    QCheckBox* box = sheet->generalPage()->startupBox();
    ASSERT_EQ(wasChecked, box->isChecked());
    if (wasChecked) {
      ASSERT_TRUE(RemoveStartupEntry(entry));  // gone behind the dialog's back
    }
    testing::internal::CaptureStderr();
    box->click();
    EXPECT_EQ("Korvex Pro: Error changing setting\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(wasChecked, box->isChecked());
    EXPECT_FALSE(IsStartupEntryPresent(entry));
  }
}

TEST_F(OptionsSheetTest, SwatchesOpenTheChooserAndShowTheChosenColour) {
  auto sheet = Open(kTemperature);
  COptions_Temperature* page = sheet->temperaturePage();
  struct Case {
    CColorLabel* swatch;
    ColorRef AppSettings::*setting;
    ColorRef initial;
  };
  const Case cases[] = {{page->normalSwatch(), &AppSettings::temperatureColor, Rgb(0, 0, 0)},
                        {page->criticalSwatch(), &AppSettings::criticalTemperatureColor, Rgb(255, 0, 0)}};
  for (const Case& c : cases) {
    const QPoint centre = c.swatch->rect().center();
    EXPECT_EQ(ToQColor(c.initial).rgb(), c.swatch->grab().toImage().pixel(centre));
    chooserAsked_.clear();
    chooserAnswer_ = std::nullopt;
    QTest::mouseClick(c.swatch, Qt::LeftButton);
    EXPECT_EQ(std::vector<ColorRef>{c.initial}, chooserAsked_);
    EXPECT_EQ(c.initial, working_.*c.setting);
    chooserAnswer_ = Rgb(10, 200, 30);
    QTest::mouseClick(c.swatch, Qt::LeftButton);
    EXPECT_EQ(Rgb(10, 200, 30), working_.*c.setting);
    EXPECT_EQ(qRgb(10, 200, 30), c.swatch->grab().toImage().pixel(centre));
    EXPECT_EQ(QString(), c.swatch->text());
  }
}

// Every text of every page fits its control; the pages land in the screenshots.
TEST_F(OptionsSheetTest, PagesShowWholeAndAreSavedAsScreenshots) {
  auto sheet = Open(kGeneral);
  const char* names[] = {"options_general", "options_basic_tests", "options_temperature"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    sheet->SetCurrentPage(i);
    QWidget* page = sheet->findChild<QStackedWidget*>()->widget(i);
    for (QWidget* control : page->findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)) continue;
      SCOPED_TRACE(control->metaObject()->className());
      EXPECT_TRUE(page->rect().contains(control->geometry()));
      if (qobject_cast<QToolButton*>(control)) continue;  // an arrow draws at any size
      EXPECT_LE(control->sizeHint().width(), control->width());
      EXPECT_LE(control->sizeHint().height(), control->height());
    }
    EXPECT_TRUE(test::SaveScreenshot(sheet->grab().toImage(), QString::fromLatin1(names[i])));
  }
}

}  // namespace
}  // namespace kvx
