// The History tab over a month of a drive's history and over none: the
// regressions at the top, the run list, the charts' lines and their
// pixels, the loads on refresh and show, and the growth of its parts.
#include "pages/history_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "disk/drive_record.h"
#include "jobs/history_view.h"
#include "pages/health_view.h"
#include "pages/history_chart.h"
#include "tests/fakes/drive_history_fixture.h"
#include "tests/gui/screenshot.h"
#include "ui/app_settings.h"
#include "ui/qt_colorref.h"
#include "ui/translation.h"

namespace kvx {
namespace {

constexpr ColorRef kReadColor = Rgb(0, 192, 255);
constexpr ColorRef kTemperatureColor = Rgb(255, 255, 255);

// Local times in UTC, so that the list's times are the fixture's.
class HistoryPageTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    settings_.temperatureUnits = 1;
    settings_.readColor = kReadColor;
    settings_.temperatureColor = kTemperatureColor;
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }

  static QStringList Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
    return texts;
  }
  // The pixel where point (x, y) of the chart's axes was drawn.
  static QRgb PixelAt(CHistoryChart* chart, double x, double y) {
    const ChartPoint p = HistoryPoint(chart->plot(), chart->axes(), x, y);
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(p.x, p.y);
  }

  // The most blue over red within a row of where (x, y) was drawn.
  static int Tint(CHistoryChart* chart, double x, double y) {
    const ChartPoint p = HistoryPoint(chart->plot(), chart->axes(), x, y);
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int tint = 0;
    for (int dy = -1; dy <= 1; ++dy) tint = std::max(tint, qBlue(image.pixel(p.x, p.y + dy)) - qRed(image.pixel(p.x, p.y + dy)));
    return tint;
  }

  AppSettings settings_;
  DriveRecord disk_;
};

TEST_F(HistoryPageTest, ShowsAMonthOfHistory) {
  ShellState shell;
  shell.loadHistory = [](const DriveRecord&) { return test::MonthOfHistory(); };
  CHistory page(shell, kResizeHistory);
  page.HandDisk(&disk_, &settings_);
  page.show();
  QApplication::processEvents();

  // The newest regression first, in the attention colour.
  EXPECT_EQ(QStringLiteral("2026-12-26：损坏块数自上次扫描以来由 0 增至 2\n"
                           "2026-12-21：重映射扇区数自上次运行以来由 3 增至 5"),
            page.notices()->text());
  EXPECT_EQ(ToQColor(kHealthFailedColor), page.notices()->palette().color(QPalette::WindowText));

  // Every run, newest first, with the figure of its test; earlier scans keep their counts.
  const QTreeWidget* runs = page.runList();
  ASSERT_EQ(9, runs->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("2026-12-30 00:00"), runs->topLevelItem(0)->text(0));
  EXPECT_EQ((QStringList{"健康", "基准", "错误扫描", "基准", "错误扫描", "基准", "基准", "错误扫描", "基准"}),
            Column(runs, 1));
  const QStringList figures = Column(runs, 2);
  EXPECT_EQ(QStringLiteral("警告，44℃"), figures[0]);
  EXPECT_EQ(QStringLiteral("损坏块：2"), figures[2]);
  EXPECT_EQ(QStringLiteral("损坏块：0"), figures[4]);
  EXPECT_EQ(QStringLiteral("损坏块：0"), figures[7]);
  EXPECT_TRUE(figures[8].startsWith(QStringLiteral("平均 "))) << figures[8].toStdString();
  EXPECT_TRUE(figures[8].endsWith(QStringLiteral(" MB/秒")));

  // The reallocated count is shown first: its steps, its last reading drawn where it lies.
  const QComboBox* attributes = page.attributeList();
  EXPECT_EQ(QStringLiteral("(05) 重映射扇区计数"), attributes->currentText());
  CHistoryChart* attribute = page.attributeChart();
  ASSERT_EQ(1u, attribute->chart().lines.size());
  const auto& steps = attribute->chart().lines[0].points;
  ASSERT_EQ(static_cast<size_t>(test::kFixtureReadings), steps.size());
  EXPECT_EQ((std::set<double>{0, 3, 5}), (std::set<double>{steps[0].second, steps[20].second, steps[59].second}));
  EXPECT_EQ(ToQColor(attribute->color()).rgb(), PixelAt(attribute, steps.back().first, steps.back().second));
  const ChartPoint first = HistoryPoint(attribute->plot(), attribute->axes(), steps[0].first, 0);
  const ChartPoint last = HistoryPoint(attribute->plot(), attribute->axes(), steps[59].first, 5);
  EXPECT_GT(first.y, last.y);  // 5 stands above 0

  // Another attribute is charted when chosen.
  const int hours = attributes->findData(9);
  ASSERT_GE(hours, 0);
  page.attributeList()->setCurrentIndex(hours);
  emit page.attributeList()->activated(hours);
  EXPECT_EQ(1000, attribute->chart().lines[0].points.front().second);
  EXPECT_EQ(1000 + 12 * 59, attribute->chart().lines[0].points.back().second);

  CHistoryChart* temperature = page.temperatureChart();
  ASSERT_EQ(1u, temperature->chart().lines.size());
  const auto& climb = temperature->chart().lines[0].points;
  EXPECT_EQ(30, climb.front().second);
  EXPECT_EQ(44, climb.back().second);
  EXPECT_EQ(ToQColor(kTemperatureColor).rgb(), PixelAt(temperature, climb.back().first, climb.back().second));

  // At the middle of the disk the newest curve's sag is in the read colour,
  // the earlier curves above it faint, the older the fainter. Over the grey
  // background and grid a curve's blue exceeds its red by its opacity.
  CHistoryChart* curves = page.curveChart();
  ASSERT_EQ(5u, curves->chart().lines.size());
  EXPECT_EQ(ToQColor(kReadColor).rgb(), PixelAt(curves, 50, test::NewestCurveRate(50) / 1024));
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(CurveAlpha(k, 5), Tint(curves, 50, test::EarlierCurveRate(k, 50) / 1024), 3);
  }
  EXPECT_TRUE(test::SaveScreenshot(page.grab().toImage(), QStringLiteral("history_page")));

  // The window's growth goes half to each column and row.
  const QRect runsBefore = page.runList()->geometry();
  const QRect temperatureBefore = temperature->geometry();
  page.QWidget::resize(page.size() + QSize(200, 100));
  page.resize.growX = 200;
  page.resize.growY = 100;
  page.RelayoutControls();
  EXPECT_EQ(page.width(), page.runList()->geometry().right() + 1);
  EXPECT_EQ(page.height(), page.runList()->geometry().bottom() + 1);
  EXPECT_EQ(runsBefore.width() + 100, page.runList()->width());
  EXPECT_EQ(temperatureBefore.size() + QSize(100, 50), temperature->size());
}

TEST_F(HistoryPageTest, SpeaksEnglishWhenTheInterfaceDoes) {
  CInterfaceTranslation translation;
  ASSERT_TRUE(translation.Install(InterfaceLanguage::kEnglish, QStringLiteral("en_US")));
  ShellState shell;
  shell.loadHistory = [](const DriveRecord&) { return test::MonthOfHistory(); };
  CHistory page(shell, kResizeHistory);
  page.HandDisk(&disk_, &settings_);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(QStringLiteral("2026-12-26: Damaged blocks grew from 0 to 2 since the last scan\n"
                           "2026-12-21: Reallocated sectors grew from 3 to 5 since the last run"),
            page.notices()->text());
  EXPECT_EQ(QStringLiteral("(05) Reallocated sector count"), page.attributeList()->currentText());
  EXPECT_EQ((QStringList{"Health", "Warning, 44℃", "Damaged blocks: 2"}),
            (QStringList{page.runList()->topLevelItem(0)->text(1), page.runList()->topLevelItem(0)->text(2),
                         page.runList()->topLevelItem(2)->text(2)}));
  EXPECT_TRUE(test::SaveScreenshot(page.grab().toImage(), QStringLiteral("history_page_en")));
}

TEST_F(HistoryPageTest, WithoutHistorySaysSoAndDrawsNoLines) {
  const struct {
    const char* name;
    bool kept;
    QString status;
  } cases[] = {
      {"kept but empty", true, QStringLiteral("尚无此磁盘的历史记录")},
      {"none kept", false, QStringLiteral("不保存历史记录")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellState shell;
    if (c.kept) shell.loadHistory = [](const DriveRecord&) { return DriveHistory{}; };
    CHistory page(shell, kResizeHistory);
    page.HandDisk(&disk_, &settings_);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(c.status, page.notices()->text());
    EXPECT_EQ(QColor(Qt::black), page.notices()->palette().color(QPalette::WindowText));
    EXPECT_EQ(0, page.runList()->topLevelItemCount());
    EXPECT_EQ(0, page.attributeList()->count());
    EXPECT_FALSE(page.attributeList()->isEnabled());
    for (const CHistoryChart* chart : {page.temperatureChart(), page.attributeChart(), page.curveChart()}) {
      EXPECT_TRUE(chart->chart().lines.empty());
      EXPECT_FALSE(chart->picture().isNull());  // the empty plot and its words
    }
    if (c.kept) {
      EXPECT_TRUE(test::SaveScreenshot(page.grab().toImage(), QStringLiteral("history_page_empty")));
    }
  }
}

TEST_F(HistoryPageTest, ReadsTheHistoryAnewOnRefreshAndShowKeepingTheChoice) {
  DriveHistory stored = test::MonthOfHistory();
  ShellState shell;
  shell.loadHistory = [&stored](const DriveRecord&) { return stored; };
  CHistory page(shell, kResizeHistory);
  page.HandDisk(&disk_, &settings_);
  page.show();
  const int pending = page.attributeList()->findData(kAttrPending);
  page.attributeList()->setCurrentIndex(pending);
  emit page.attributeList()->activated(pending);

  const auto newRun = [&stored](double day) {
    stored.runs.push_back({99, "scan", test::FixtureTime(day), test::FixtureTime(day), "korvex", "0.1", "",
                           {{kSummaryDamagedBlocks, 7}}});
  };
  newRun(31);
  page.RefreshOnTimer();
  ASSERT_EQ(10, page.runList()->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("损坏块：7"), page.runList()->topLevelItem(0)->text(2));
  newRun(32);
  page.hide();
  page.show();
  EXPECT_EQ(11, page.runList()->topLevelItemCount());
  EXPECT_EQ(kAttrPending, page.attributeList()->currentData().toInt());

  // Another disk: what the loader gives for it.
  stored = DriveHistory{};
  DriveRecord other;
  page.HandDisk(&other, &settings_);
  EXPECT_EQ(0, page.runList()->topLevelItemCount());
}

}  // namespace
}  // namespace kvx
