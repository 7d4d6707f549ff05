// The window in both interface languages: every visible text of the
// pages and dialogs translated into English, the reports the same bytes in
// both, Qt's own dialogs in the interface's language, and a picture of
// every page in each language (at QT_SCALE_FACTOR=2 too, see CMakeLists).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_dialog.h"
#include "app/options_dialog.h"
#include "app/page_table.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/benchmark_report.h"
#include "jobs/disk_monitor.h"
#include "jobs/erase_report.h"
#include "jobs/error_scan_report.h"
#include "jobs/folder_report.h"
#include "jobs/folder_text.h"
#include "jobs/history_view.h"
#include "jobs/info_report.h"
#include "jobs/power_scheme.h"
#include "jobs/run_lock_refusal.h"
#include "pages/write_warning_dialog.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/gui/recorded_sata_window.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/screenshot.h"
#include "ui/message_box.h"
#include "ui/translation.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::FakeDiskSystem;
using test::LoadHexDump;

const QRegularExpression kHan(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));


// The texts the pages compose from their runs' results, in that wording:
// rates and units, the erase log, the folder status line, the refusals.
std::vector<std::string> ComposedTexts(Wording wording) {
  std::vector<std::string> texts;
  BenchmarkResult benchmark;
  benchmark.transfer.samples.assign(kRateSamples, RateSample{0, 0, 41.3e6});
  benchmark.transfer.completed = benchmark.burstCompleted = true;
  benchmark.burstBytesPerSecond = 90e6;
  const BenchmarkTexts rates = BenchmarkTextsOf(benchmark, wording);
  texts.insert(texts.end(), {rates.minimum, rates.maximum, rates.average, rates.burstRate});
  DriveRecord tiny;
  tiny.sectorCount = 8;
  tiny.bytesPerSector = 512;
  texts.push_back(BenchmarkRefusal(tiny, kDefaultBlockSectors, wording));
  texts.push_back(ErrorScanRefusal(nullptr, wording));
  for (const int64_t rate : {int64_t{500}, int64_t{300000}, int64_t{5000000}, int64_t{500000000}})
    texts.push_back(FormatRate(rate, wording));
  texts.push_back(IoText(12, wording));

  ScanResult scan;
  scan.sectorBytes = 512;
  scan.blocks = {ScanBlock{}};
  scan.blocks[0].sectorsRead = 2048;
  scan.blocks[0].readUs = 10000;
  scan.blocksDone = 1;
  scan.failedReads = {4096};
  texts.push_back(ScanTexts(scan, wording).speed);
  texts.push_back(FailedReadRowAt(scan, 0, wording).position);

  EraseResult erase;
  erase.passes = {ErasePassResult{}};
  erase.passes[0].number = 1;
  erase.passes[0].done = true;
  erase.passes[0].errors = 2;
  erase.verify.asked = erase.verify.started = true;
  erase.verify.errors = 3;
  erase.finished = true;
  for (const EraseLogRow& row : EraseLogRows(erase, wording)) texts.push_back(row.message);
  erase.verify.errors = 0;
  texts.push_back(VerifyTextOf(erase, wording));
  erase.finished = false;
  erase.end = RunEnd::kDiskGone;
  texts.push_back(EraseLogRows(erase, wording).back().message);

  UsageTree tree;
  tree.totals = {1000, 3, 2, 1};
  tree.failure = EMFILE;
  texts.push_back(FolderScanStatus(tree, wording));
  texts.push_back(FolderFailureText(ENOMEM, wording));
  texts.push_back(FolderFailureText(EIO, wording));
  UsageNode unreadable;
  unreadable.sizeKnown = unreadable.unreadable = true;
  texts.push_back(FolderSizeCell(unreadable, wording));

  for (const DiskUse use : {DiskUse::kReading, DiskUse::kWriting, DiskUse::kUnknown})
    texts.push_back(DiskBusyText({use, 1234, "korvexpro"}, wording));
  texts.push_back(DiskBusyText({DiskUse::kWriting, 1234, ""}, wording));

  InfoResult info;
  info.bufferBytes = 1536;
  info.supportedTransfer = {TransferModeKind::kMultiwordDma, 2};
  texts.push_back(InfoTextsOf(info, wording).buffer);
  texts.push_back(InfoTextsOf(info, wording).supported);

  // The History tab's regressions, run figures and status lines.
  DriveHistory history;
  for (const RegressionKind kind : {RegressionKind::kReallocatedGrew, RegressionKind::kPendingGrew,
                                    RegressionKind::kUncorrectableGrew, RegressionKind::kPercentageUsedJump,
                                    RegressionKind::kSlowerBenchmark, RegressionKind::kMoreDamagedBlocks}) {
    Regression regression;
    regression.kind = kind;
    regression.previous = 3;
    regression.current = 5;
    texts.push_back(RegressionText(regression, wording));
    history.regressions.push_back(regression);
  }
  for (const std::string& line : NoticeLines(&history, 1, wording)) texts.push_back(line);
  RunRow scanRow;
  scanRow.test = "scan";
  scanRow.figure = RunFigure::kDamagedBlocks;
  RunRow healthRow;
  healthRow.test = "health";
  healthRow.figure = RunFigure::kHealth;
  healthRow.temperatureCelsius = 40;
  RunRow benchRow;
  benchRow.test = "bench";
  benchRow.figure = RunFigure::kAverageRate;
  benchRow.value = 1e8;
  for (const RunRow& row : {scanRow, healthRow, benchRow}) {
    texts.push_back(RunRowTextsOf(row, false, wording).test);
    texts.push_back(RunRowTextsOf(row, false, wording).figures);
  }
  history.regressions.clear();
  texts.push_back(HistoryStatusText(&history, wording));
  texts.push_back(HistoryStatusText(nullptr, wording));
  history.readings.emplace_back();
  history.readings[0].values = {{kAttrReallocated, 0}, {kNvmeMediaErrors, 0}};
  texts.push_back(HistoryStatusText(&history, wording));
  for (const AttributeChoice& choice : AttributeChoices(history, wording)) texts.push_back(choice.label);
  return texts;
}

class InterfaceLanguageTest : public test::RecordedSataWindowTest {
 protected:
  InterfaceLanguageTest() : RecordedSataWindowTest(true) {}

  // Every text a user sees or hears on widget and its children.
  static QStringList VisibleTexts(QWidget* widget) {
    QStringList texts;
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* w : all) {
      texts << w->windowTitle() << w->toolTip() << w->accessibleName();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
      if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
      if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
      if (auto* t = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
      if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
        for (int i = 0; i < h->count(); ++i)
          texts << h->model()->headerData(i, h->orientation()).toString();
      if (auto* tree = qobject_cast<QTreeWidget*>(w))
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
          for (int c = 0; c < tree->columnCount(); ++c) texts << tree->topLevelItem(i)->text(c);
    }
    return texts;
  }

  // The texts of shown labels and buttons wider than the room they have.
  static QStringList ClippedTexts(QWidget* widget) {
    QStringList clipped;
    for (QWidget* w : widget->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(widget)) continue;
      QString text;
      int room = w->width();
      if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
        text = l->text();
        room -= 2 * l->frameWidth() + 2 * l->margin();
      } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        text = static_cast<QAbstractButton*>(w)->text();
        room -= w->sizeHint().width() - w->fontMetrics().horizontalAdvance(QString(text).remove(u'&'));
      } else if (auto* b = qobject_cast<QPushButton*>(w)) {
        text = b->text();
        room -= 4;
      }
      text.remove(u'&');
      if (!text.isEmpty() && !text.contains(u'\n') && w->fontMetrics().horizontalAdvance(text) > room)
        clipped << text;
    }
    return clipped;
  }

  // The language list names Chinese in Chinese, as language lists do.
  static QStringList HanTexts(QWidget* widget) {
    QStringList found;
    for (const QString& text : VisibleTexts(widget))
      if (text.contains(kHan) && text != QStringLiteral("中文")) found << text;
    found.removeDuplicates();
    return found;
  }

  // Pictures taken at QT_SCALE_FACTOR=2 carry "-x2" in their names.
  static QString ScaleSuffix() { return QString::fromLatin1(std::getenv("QT_SCALE_FACTOR") ? "-x2" : ""); }

  // Each page's text report, in tab order.
  std::vector<std::string> Reports(InterfaceLanguage language) {
    CInterfaceTranslation translation;
    translation.Install(language, QStringLiteral("zh_CN"));
    CMainDialog window(system_, "");
    EXPECT_TRUE(window.Initialize());
    std::vector<std::string> reports;
    for (const PageRow& row : PageTable())
      reports.push_back(row.textReport ? row.textReport(*window.page(row.index)) : std::string());
    return reports;
  }

};

TEST_F(InterfaceLanguageTest, TheLanguageFollowsTheSettingElseTheLocale) {
  struct Case {
    int32_t setting;
    const char* locale;
    InterfaceLanguage language;
  };
  const Case cases[] = {
      {kLanguageByLocale, "zh_CN", InterfaceLanguage::kChinese},
      {kLanguageByLocale, "zh_TW", InterfaceLanguage::kChinese},
      {kLanguageByLocale, "en_US", InterfaceLanguage::kEnglish},
      {kLanguageByLocale, "de_DE", InterfaceLanguage::kEnglish},
      {kLanguageByLocale, "C", InterfaceLanguage::kEnglish},
      {kLanguageChinese, "en_US", InterfaceLanguage::kChinese},
      {kLanguageEnglish, "zh_CN", InterfaceLanguage::kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.setting));
    EXPECT_EQ(c.language, ChooseLanguage(c.setting, QString::fromLatin1(c.locale)));
  }
}

TEST_F(InterfaceLanguageTest, EveryVisibleTextOfThePagesAndDialogsIsTranslated) {
  CInterfaceTranslation translation;
  ASSERT_TRUE(translation.Install(InterfaceLanguage::kEnglish, QStringLiteral("en_US")));
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  for (int i = 0; i < kPageCount; ++i) {
    window.sheet()->setCurrentIndex(i);
    QApplication::processEvents();
    SCOPED_TRACE(window.sheet()->tabText(i).toStdString());
    EXPECT_EQ(QStringList(), HanTexts(window.page(i))) << HanTexts(window.page(i)).join(u'|').toStdString();
    EXPECT_EQ("", ClippedTexts(window.page(i)).join(u'|').toStdString());
    EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(),
                                     QStringLiteral("language/en-page-%1%2").arg(i).arg(ScaleSuffix())));
  }
  EXPECT_EQ(QStringList(), HanTexts(&window));
  EXPECT_EQ("", ClippedTexts(&window).join(u'|').toStdString());

  AppSettings working;
  COptionsSheet sheet(&window, working, {});
  for (int i = 0; i < sheet.PageCount(); ++i) {
    sheet.SetCurrentPage(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(QStringList(), HanTexts(&sheet));
    EXPECT_EQ("", ClippedTexts(&sheet).join(u'|').toStdString());
    EXPECT_TRUE(test::SaveScreenshot(sheet.grab().toImage(),
                                     QStringLiteral("language/en-options-%1%2").arg(i).arg(ScaleSuffix())));
  }
  CWriteWarningDialog warning(&window.diskTable().records[0], nullptr, &window);
  EXPECT_EQ(QStringList(), HanTexts(&warning));
  EXPECT_EQ("", ClippedTexts(&warning).join(u'|').toStdString());
  EXPECT_TRUE(test::SaveScreenshot(warning.grab().toImage(),
                                   QStringLiteral("language/en-write-warning%1").arg(ScaleSuffix())));
}

TEST_F(InterfaceLanguageTest, TheReportsAreTheSameBytesInBothLanguages) {
  const std::vector<std::string> chinese = Reports(InterfaceLanguage::kChinese);
  const std::vector<std::string> english = Reports(InterfaceLanguage::kEnglish);
  ASSERT_EQ(chinese.size(), english.size());
  for (size_t i = 0; i < chinese.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chinese[i], english[i]);
  }
  // The Info and Health reports hold their Chinese and English texts as specified.
  EXPECT_NE(std::string::npos, chinese[kPageInfo].find("Firmware version : "));
  EXPECT_NE(std::string::npos, chinese[kPageHealth].find("健康状态"));
}

TEST_F(InterfaceLanguageTest, TextsComposedFromRunsAreInTheInterfacesLanguage) {
  const std::vector<std::string> source = ComposedTexts(SourceWording);
  {
    CInterfaceTranslation translation;
    ASSERT_TRUE(translation.Install(InterfaceLanguage::kChinese, QStringLiteral("zh_CN")));
    EXPECT_EQ(source, ComposedTexts(UiWording));
  }
  CInterfaceTranslation translation;
  ASSERT_TRUE(translation.Install(InterfaceLanguage::kEnglish, QStringLiteral("en_US")));
  const std::vector<std::string> english = ComposedTexts(UiWording);
  ASSERT_EQ(source.size(), english.size());
  for (size_t i = 0; i < english.size(); ++i) {
    SCOPED_TRACE(source[i]);
    EXPECT_TRUE(QString::fromStdString(source[i]).contains(kHan));
    EXPECT_FALSE(QString::fromStdString(english[i]).contains(kHan)) << english[i];
  }
  // The pieces land where the English wording puts them.
  EXPECT_EQ("Another Korvex process (PID 1234, korvexpro) is writing this disk; the test cannot start.",
            DiskBusyText({DiskUse::kWriting, 1234, "korvexpro"}, UiWording));
  EXPECT_NE(english.end(),
            std::find(english.begin(), english.end(),
                      "1000 bytes, 3 files, 2 folders, 1 folders could not be read, Scan not finished: too many open files"));
}

TEST_F(InterfaceLanguageTest, QtsOwnDialogsSpeakTheInterfacesLanguage) {
  struct Case {
    InterfaceLanguage language;
    const char* locale;
    QStringList buttons;
  };
  const Case cases[] = {
      {InterfaceLanguage::kChinese, "zh_CN", {QStringLiteral("保存(&S)"), QStringLiteral("取消")}},
      {InterfaceLanguage::kEnglish, "zh_CN", {QStringLiteral("&Save"), QStringLiteral("Cancel")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    CInterfaceTranslation translation;
    ASSERT_TRUE(translation.Install(c.language, QString::fromLatin1(c.locale)));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons()) texts << b->text();
    for (const QString& want : c.buttons) EXPECT_TRUE(texts.contains(want)) << texts.join(u'|').toStdString();
  }
}

TEST_F(InterfaceLanguageTest, F1ShowsTheHelpInAViewerOfTheProgramsOwn) {
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  QTest::keyClick(&window, Qt::Key_F1);
  auto* viewer = window.findChild<QDialog*>(QStringLiteral("helpViewer"));
  ASSERT_NE(nullptr, viewer);
  EXPECT_TRUE(viewer->isVisible());
  auto* browser = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(nullptr, browser);
  EXPECT_EQ(QStringLiteral("file"), browser->source().scheme());
  EXPECT_EQ(QStringLiteral("korvexpro.html"), browser->source().fileName());
}

// Pictures of every page in Chinese, none of its texts clipped; the English
// ones come from the walk above.
TEST_F(InterfaceLanguageTest, ChinesePagesPictured) {
  CInterfaceTranslation translation;
  ASSERT_TRUE(translation.Install(InterfaceLanguage::kChinese, QStringLiteral("zh_CN")));
  CMainDialog window(system_, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  for (int i = 0; i < kPageCount; ++i) {
    window.sheet()->setCurrentIndex(i);
    QApplication::processEvents();
    EXPECT_EQ("", ClippedTexts(window.page(i)).join(u'|').toStdString()) << i;
    EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(),
                                     QStringLiteral("language/zh-page-%1%2").arg(i).arg(ScaleSuffix())));
  }
}

}  // namespace
}  // namespace kvx
