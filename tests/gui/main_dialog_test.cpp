// The main window's start-up, disk hand-over and resizing, offscreen.
#include "app/main_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "app/options_dialog.h"
#include "app/tray_icon.h"
#include "text/gbk_text.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"
#include "pages/benchmark_page.h"
#include "pages/speed_graph.h"
#include "jobs/power_scheme.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::FakeDiskSystem;
using test::LoadHexDump;

// Settings come from a scratch XDG directory; boxes go to standard error.
class MainDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", config_.root().c_str(), 1);
    SetUnattended(true);
    // Runs must never switch this machine's governors.
    SetPowerSchemeRoot("/nonexistent-kvx-sys");
  }

  // A disk answering like the VM rig's emulated SATA drive.
  std::shared_ptr<FakeDisk> SataDisk(const std::string& path, FakeAtaDevice& ata) {
    const std::string golden = std::string(KVX_TEST_DATA) + "/drives/";
    ata.inquiry = LoadHexDump(golden + "inquiry-qemu-sata.hex");
    ata.readCap10 = LoadHexDump(golden + "readcap10-qemu-sata.hex");
    ata.identify = LoadHexDump(golden + "identify-qemu-sata.hex");
    ata.smartValues = LoadHexDump(golden + "smart-values-qemu-sata.hex");
    ata.smartThresholds = LoadHexDump(golden + "smart-thresholds-qemu-sata.hex");
    auto disk = std::make_shared<FakeDisk>(131072, 512, path);
    disk->scsiResponder = [&ata](ScsiRequest& r) { return ata.Answer(r); };
    return disk;
  }

  std::shared_ptr<FakeDisk> PlainDisk(const std::string& path, uint64_t sectors) {
    auto disk = std::make_shared<FakeDisk>(sectors, 512, path);
    disk->properties.product = "KVX PLAIN";
    return disk;
  }

  // Whether the chart's curve has reached transfer-rate sample index: seen
  // in the chart's picture on this thread, never in the worker's record.
  static bool CurveReaches(const CBenchmark& page, int index) {
    CSpeedGraph* chart = page.chart();
    const PlotArea plot = chart->plot();
    const int x = RatePoint(plot, chart->scaleMaxKBps(), index, 0).x;
    const QRect beyond(x, plot.top, plot.left + plot.width - x, plot.height);
    const QRgb curve = ToQColor(chart->curveColor).rgb();
    return test::CountPixels(chart->grab().toImage(), curve, beyond) > 0;
  }

  static int SmartReads(const FakeAtaDevice& ata) {
    int reads = 0;
    for (const auto& c : ata.commands) reads += c.cdb[0] == 0x85 && c.cdb[4] == 0xD0;
    return reads;
  }

  // A machine with one disk answering like the emulated SATA drive.
  FakeDiskSystem& OneSataDisk() {
    system_.paths = {"/dev/sda"};
    system_.disks["/dev/sda"].handle = SataDisk("/dev/sda", ata_);
    return system_;
  }

  // The settings file the program reads, with these lines under [General].
  void WriteSettings(const std::string& lines) {
    config_.Write("Taliven Software/kvx_gui.ini", "[General]\n" + lines);
  }
  bool SettingsSaved() const {
    return QFile::exists(QString::fromStdString(config_.Path("Taliven Software/kvx_gui.ini")));
  }

  // Runs act on the first modal window to appear, from the event loop of
  // the exec() that showed it.
  static void WhenModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        poll->stop();
        poll->deleteLater();
        act(modal);
      }
    });
    poll->start(10);
  }

  test::TempTree config_;
  FakeAtaDevice ata_;
  FakeDiskSystem system_;
};

TEST_F(MainDialogTest, EarlyExitsAndTheirMessages) {
  struct Case {
    bool privileged;
    bool withDisk;
    const char* commandLine;
    const char* message;
    ExitStatus status;
  } cases[] = {
      {true, false, "", "没有找到磁盘", kExitNoDisk},
      {false, false, "", "需要管理员权限：请用 sudo 或 pkexec 运行", kExitNoDisk},
      {true, true, "/DISK:1", "选择的驱动器不存在", kExitFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeDiskSystem system;
    system.privileged = c.privileged;
    system.paths = {"/dev/sda"};
    if (c.withDisk) system.disks["/dev/sda"].handle = PlainDisk("/dev/sda", 2048);
    CMainDialog window(system, c.commandLine);
    EXPECT_FALSE(window.Initialize());
    EXPECT_EQ(QString::fromUtf8(c.message), window.startupError());
    EXPECT_EQ(c.status, window.exitStatus());
  }
}

TEST_F(MainDialogTest, DiskSwitchRunsTheDiskChangeOnce) {
  FakeAtaDevice ata0, ata1;
  FakeDiskSystem system;
  system.paths = {"/dev/sda", "/dev/sdb"};
  system.disks["/dev/sda"].handle = SataDisk("/dev/sda", ata0);
  system.disks["/dev/sdb"].handle = SataDisk("/dev/sdb", ata1);

  struct Case {
    const char* commandLine;
    int selected;
    int reads0, reads1;
  } cases[] = {
      // temperature + Health rebuild at start-up, on the selected disk only
      {"", 0, 2, 0},
      {"/DISK:0", 0, 2, 0},
      // the disk change (temperature, Health) and then start-up's own pass
      {"/disk:1", 1, 0, 4},
      {"/DISK:x", 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    ata0.commands.clear();
    ata1.commands.clear();
    CMainDialog window(system, c.commandLine);
    ASSERT_TRUE(window.Initialize());
    EXPECT_EQ(c.selected, window.selectedDisk());
    EXPECT_EQ(c.reads0, SmartReads(ata0));
    EXPECT_EQ(c.reads1, SmartReads(ata1));
  }
}

TEST_F(MainDialogTest, ComboTextsTabsAndTemperature) {
  FakeAtaDevice ata;
  FakeDiskSystem system;
  system.paths = {"/dev/sda", "/dev/sdb"};
  system.disks["/dev/sda"].handle = SataDisk("/dev/sda", ata);
  system.disks["/dev/sdb"].handle = PlainDisk("/dev/sdb", 1954953);
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  auto* combo = window.findChild<QComboBox*>();
  ASSERT_NE(nullptr, combo);
  ASSERT_EQ(2, combo->count());
  EXPECT_EQ(QString::fromUtf8("QEMU HARDDISK (67 MB)"), combo->itemText(0));
  EXPECT_EQ(QString::fromUtf8("KVX PLAIN (1 GB)"), combo->itemText(1));
  // The emulated drive has no attribute 194.
  EXPECT_EQ(QString::fromUtf8("-- ℃"), window.temperatureText());

  const QStringList captions = {"基准", "信息", "健康", "错误扫描", "文件夹占用率",
                                "删除", "文件基准", "磁盘监视器", "AAM", "队列深度", "历史记录"};
  QTabWidget* sheet = window.sheet();
  ASSERT_EQ(captions.size(), sheet->count());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect tabs = sheet->tabBar()->geometry();
  for (int i = 0; i < captions.size(); ++i) {
    EXPECT_EQ(captions[i], sheet->tabText(i));
    // Every caption is on screen, whole, at the start-up size.
    const QRect item = sheet->tabBar()->tabRect(i);
    EXPECT_LE(item.right(), tabs.width() - 1) << i;
    EXPECT_GE(item.width(), sheet->tabBar()->fontMetrics().horizontalAdvance(captions[i])) << i;
  }
  EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(), "main_window_start"));

  // Choosing the other disk in the selector hands it to the pages.
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_EQ(1, window.selectedDisk());
}

TEST_F(MainDialogTest, ResizeFollowsTheStartUpSizeAsAFloor) {
  FakeDiskSystem& system = OneSataDisk();
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize start = window.size();
  QPushButton* exitButton = nullptr;
  for (QPushButton* b : window.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (b->text() == QString::fromUtf8("退出")) exitButton = b;
  ASSERT_NE(nullptr, exitButton);
  const QRect exitAtStart = exitButton->geometry();

  // Smaller than at start-up: nothing moves.
  const int aamBase = window.page(kPageAam)->resize.baseWidth;
  window.resize(start.width() - 100, start.height() - 80);
  QCoreApplication::processEvents();
  EXPECT_EQ(exitAtStart, exitButton->geometry());
  EXPECT_EQ(start.width(), window.page(kPageBenchmark)->resize.baseWidth);

  // Growing with Health shown: Health follows now, Erase when next shown, once.
  window.sheet()->setCurrentIndex(kPageHealth);
  QCoreApplication::processEvents();
  const int eraseBase = window.page(kPageErase)->resize.baseWidth;
  window.resize(start.width() + 60, start.height() + 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(exitAtStart.translated(60, 0), exitButton->geometry());
  EXPECT_EQ(start.width() + 60, window.page(kPageHealth)->resize.baseWidth);
  EXPECT_EQ(eraseBase, window.page(kPageErase)->resize.baseWidth);
  EXPECT_EQ(start.width() + 60 - eraseBase, window.page(kPageErase)->resize.growX);
  window.sheet()->setCurrentIndex(kPageErase);
  QCoreApplication::processEvents();
  EXPECT_EQ(start.width() + 60, window.page(kPageErase)->resize.baseWidth);
  EXPECT_EQ(start.height() + 40, window.page(kPageErase)->resize.baseHeight);
  EXPECT_EQ(0, window.page(kPageErase)->resize.growX);
  window.sheet()->setCurrentIndex(kPageInfo);
  window.sheet()->setCurrentIndex(kPageErase);
  QCoreApplication::processEvents();
  EXPECT_EQ(start.width() + 60, window.page(kPageErase)->resize.baseWidth);

  // The AAM page never moves.
  window.sheet()->setCurrentIndex(kPageAam);
  QCoreApplication::processEvents();
  EXPECT_EQ(aamBase, window.page(kPageAam)->resize.baseWidth);
  EXPECT_EQ(0, window.page(kPageAam)->resize.growX);
  EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(), "main_window_grown"));
}

TEST_F(MainDialogTest, UnattendedInfoLogIsWrittenDuringStartUp) {
  FakeDiskSystem& system = OneSataDisk();
  const std::string log = config_.Path("info.txt");
  CMainDialog window(system, "/FUNCTION:INFO /LOG:" + log + " /QUIT");
  ASSERT_TRUE(window.Initialize());
  EXPECT_TRUE(window.ended());
  QFile file(QString::fromStdString(log));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("QM00001")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\r\n"));
  // The settings were saved on the way out.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(config_.Path("Taliven Software"))));
}

TEST_F(MainDialogTest, StartedBenchmarkWritesTheLogOnceAtItsFirstEnd) {
  FakeAtaDevice ata;
  FakeDiskSystem system;
  system.paths = {"/dev/sda"};
  auto disk = SataDisk("/dev/sda", ata);
  // Slow enough to be seen running.
  disk->onTransfer = [](const FakeDisk::Transfer&) { usleep(150); };
  system.disks["/dev/sda"].handle = disk;
  const std::string log = config_.Path("bench.txt");
  CMainDialog window(system, "/FUNCTION:BENCHMARK /START /LOG:" + log);
  ASSERT_TRUE(window.Initialize());
  window.show();
  auto* page = static_cast<CBenchmark*>(window.page(kPageBenchmark));
  EXPECT_EQ(page, window.sheet()->currentWidget());
  ASSERT_TRUE(test::WaitUntil([&] { return CurveReaches(*page, 100); }));
  EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(), "main_window_during_run"));
  const auto running = [&] { return page->startButton()->text() == QString::fromUtf8("停止"); };
  ASSERT_TRUE(test::WaitUntil([&] { return !running(); }));
  EXPECT_TRUE(test::SaveScreenshot(window.grab().toImage(), "main_window_after_run"));

  QFile file(QString::fromStdString(log));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("QEMU HARDDISK"));
  file.remove();
  // The second run's end writes nothing.
  page->startButton()->click();
  ASSERT_TRUE(test::WaitUntil([&] { return !running(); }));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));
  EXPECT_FALSE(window.ended());
}

TEST_F(MainDialogTest, CopyInformationGivesTheActivePagesReport) {
  FakeDiskSystem& system = OneSataDisk();
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (int i = 0; i < kPageCount; ++i) {
    SCOPED_TRACE(i);
    window.sheet()->setCurrentIndex(i);
    clipboard->setText(QStringLiteral("stale"));
    window.copyTextButton()->click();
    std::string report;
    if (PageTable()[i].textReport) report = PageTable()[i].textReport(*window.page(i));
    EXPECT_EQ(QString::fromUtf8(report), clipboard->text());
    // The identification and SMART pages have their reports from the start.
    if (i == kPageInfo || i == kPageHealth) {
      EXPECT_TRUE(clipboard->text().contains("QEMU HARDDISK"));
    }
  }
  // The Disk Monitor has no report: the clipboard holds an empty text.
  window.sheet()->setCurrentIndex(kPageDiskMonitor);
  window.copyTextButton()->click();
  EXPECT_EQ(QString(), clipboard->text());
}

TEST_F(MainDialogTest, ScreenshotsOnTheClipboardAndInAPngFile) {
  FakeDiskSystem& system = OneSataDisk();
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  window.copyPictureButton()->click();
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(window.size(), copied.size());

  EXPECT_TRUE(window.savePictureButton()->isEnabled());
  QString proposed;
  const QString path = QString::fromStdString(config_.Path("shot.png"));
  window.SetSavePathChooser([&](const QString& name) {
    proposed = name;
    return path;
  });
  window.savePictureButton()->click();
  // The Benchmark tab's two characters are four GBK bytes.
  EXPECT_EQ(QStringLiteral("Korvex______QEMU_HARDDISK"), proposed);
  QImageReader reader(path);
  EXPECT_EQ("png", reader.format());
  EXPECT_EQ(window.size(), reader.size());

  // The real file dialog proposes the name, offers PNG only and adds its
  // extension; cancelled, it saves nothing.
  window.SetSavePathChooser({});
  QFile::remove(path);
  bool asked = false;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return modal->close();
    asked = true;
    EXPECT_EQ(QFileDialog::AcceptSave, dialog->acceptMode());
    EXPECT_EQ(QStringList{QString::fromUtf8("便携的网络图像文件格式(*.png)")}, dialog->nameFilters());
    EXPECT_EQ(QStringLiteral("png"), dialog->defaultSuffix());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_TRUE(name && name->text() == QStringLiteral("Korvex______QEMU_HARDDISK"));
    EXPECT_TRUE(test::SaveScreenshot(dialog->grab().toImage(), "save_screenshot_dialog"));
    dialog->reject();
    return true;
  });
  window.savePictureButton()->click();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(QFile::exists(path));
  // A chooser that gives nothing saves nothing.
  QFile::remove(path);
  window.SetSavePathChooser([](const QString&) { return QString(); });
  window.savePictureButton()->click();
  EXPECT_FALSE(QFile::exists(path));

  struct Case {
    const char* name;
    std::string path;
  } failures[] = {
      {"missing folder", config_.Path("missing/shot.png")},
      {"a folder", config_.root()},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    window.SaveScreenshotTo(QString::fromStdString(c.path));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Error saving file"));
  }
}

TEST_F(MainDialogTest, WithoutANotificationAreaTheWindowNeverHides) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  FakeDiskSystem& system = OneSataDisk();
  WriteSettings("Temperature%20Tray%20Icon=1\nStart%20Minimized=1\n");
  for (const char* commandLine : {"", "/MINIMIZE"}) {
    SCOPED_TRACE(commandLine);
    CMainDialog window(system, commandLine);
    ASSERT_TRUE(window.Initialize());
    EXPECT_TRUE(window.tray()->present());
    EXPECT_TRUE(window.windowVisible());
    window.show();
    window.trayButton()->click();
    EXPECT_TRUE(window.isVisible());
  }
  // An unattended run adds no icon.
  CMainDialog quitting(system, "/FUNCTION:BENCHMARK /QUIT");
  ASSERT_TRUE(quitting.Initialize());
  EXPECT_FALSE(quitting.tray()->present());
}

TEST_F(MainDialogTest, FirstTrayIconShows00InTheUsersColour) {
  // The emulated drive reports no temperature: the icon keeps its first picture.
  FakeDiskSystem& system = OneSataDisk();
  WriteSettings("Temperature%20Color=16711680\n");  // blue
  CMainDialog window(system, "");
  ASSERT_TRUE(window.Initialize());
  ASSERT_TRUE(window.tray()->present());
  AppSettings blue;
  blue.temperatureColor = Rgb(0, 0, 255);
  blue.criticalTemperature = 55;
  const QImage shown = window.tray()->icon()->icon().pixmap(QSize(16, 16)).toImage();
  ASSERT_EQ(QSize(16, 16), shown.size());
  const QImage expected = MakeTemperatureIcon(0, blue);
  // A pixmap keeps no colour under a fully transparent pixel: the inked ones count.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb want = expected.pixel(x, y);
      ASSERT_EQ(qAlpha(want) ? want : 0u, shown.pixel(x, y)) << x << "," << y;
    }
}

TEST_F(MainDialogTest, ExitButtonSavesTheSettingsTrayExitDoesNot) {
  FakeDiskSystem& system = OneSataDisk();
  {
    CMainDialog window(system, "");
    ASSERT_TRUE(window.Initialize());
    window.show();
    window.exitButton()->click();
    EXPECT_TRUE(window.ended());
    EXPECT_TRUE(SettingsSaved());
  }
  QFile::remove(QString::fromStdString(config_.Path("Taliven Software/kvx_gui.ini")));

  // The tray's Exit during a run: the run is stopped and joined, nothing saved.
  auto slow = SataDisk("/dev/sda", ata_);
  slow->onTransfer = [](const FakeDisk::Transfer&) { usleep(150); };
  system.disks["/dev/sda"].handle = slow;
  CMainDialog window(system, "/FUNCTION:BENCHMARK /START");
  ASSERT_TRUE(window.Initialize());
  window.show();
  auto* page = static_cast<CBenchmark*>(window.page(kPageBenchmark));
  ASSERT_TRUE(test::WaitUntil([&] { return CurveReaches(*page, 5); }));
  ASSERT_NE(nullptr, window.tray()->menu());
  const QList<QAction*> items = window.tray()->menu()->actions();
  ASSERT_EQ(3, items.size());
  EXPECT_EQ(QStringLiteral("Korvex"), items[0]->text());
  EXPECT_EQ(items[0], window.tray()->menu()->defaultAction());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(QString::fromUtf8("退出"), items[2]->text());
  items[2]->trigger();
  EXPECT_TRUE(window.ended());
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.tray()->present());
  EXPECT_FALSE(SettingsSaved());
  // The worker is gone: the disk sees no more reads.
  const size_t reads = slow->transfers().size();
  usleep(20000);
  EXPECT_EQ(reads, slow->transfers().size());
}

TEST_F(MainDialogTest, StartSwitchStartsOnlyThePagesWithARun) {
  FakeAtaDevice ata;
  FakeDiskSystem system;
  system.paths = {"/dev/sda"};
  system.disks["/dev/sda"].handle = PlainDisk("/dev/sda", 2048);
  // The Erase page's start would ask in its write warning: none may appear.
  const struct {
    const char* name;
    int index;
  } pages[] = {{"ERASE", kPageErase}, {"FOLDERUSAGE", kPageFolderUsage}, {"AAM", kPageAam}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    bool asked = false;
    QTimer::singleShot(300, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        asked = true;
        modal->close();
      }
    });
    CMainDialog window(system, std::string("/FUNCTION:") + page.name + " /START");
    ASSERT_TRUE(window.Initialize());
    QTest::qWait(400);
    EXPECT_FALSE(asked);
    EXPECT_EQ(page.index, window.sheet()->currentIndex());
  }
}

TEST_F(MainDialogTest, OptionsOkAppliesAndSavesCancelKeepsTheLiveSettings) {
  FakeDiskSystem& system = OneSataDisk();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CMainDialog window(system, "");
    window.SetStartupEntry({config_.Path("autostart-config"), getuid(), getgid(), "/usr/bin/korvexpro-launch"});
    ASSERT_TRUE(window.Initialize());
    ASSERT_TRUE(window.tray()->present());
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* sheet = dynamic_cast<COptionsSheet*>(modal);
      if (!sheet) return modal->close();
      seen = true;
      sheet->tree()->setCurrentItem(sheet->tree()->topLevelItem(2));
      sheet->temperaturePage()->trayIconBox()->click();
      sheet->temperaturePage()->fahrenheitButton()->click();
      (ok ? sheet->okButton() : sheet->cancelButton())->click();
      return true;
    });
    window.optionsButton()->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(ok, SettingsSaved());
    EXPECT_EQ(!ok, window.tray()->present());
    EXPECT_EQ(ok ? 0 : 1, window.settings().temperatureTrayIcon);
    // 55 ℃ is 131 ℉ once the unit changed.
    EXPECT_EQ(ok ? 2 : 1, window.settings().temperatureUnits);
    EXPECT_EQ(ok ? 131 : 55, window.settings().criticalTemperature);
    // The label is redrawn in the new unit at once.
    EXPECT_EQ(QString::fromUtf8(ok ? "-- ℉" : "-- ℃"), window.temperatureText());
  }
}

TEST_F(MainDialogTest, LogOfAPageWithoutARunWaitsForAnotherPagesEnd) {
  FakeDiskSystem& system = OneSataDisk();
  const std::string log = config_.Path("erase.txt");
  CMainDialog window(system, "/FUNCTION:ERASE /START /LOG:" + log);
  ASSERT_TRUE(window.Initialize());
  window.show();
  EXPECT_EQ(kPageErase, window.sheet()->currentIndex());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));

  // The Benchmark's end writes the report of the page "/FUNCTION:" chose.
  auto* bench = static_cast<CBenchmark*>(window.page(kPageBenchmark));
  window.sheet()->setCurrentIndex(kPageBenchmark);
  bench->startButton()->click();
  ASSERT_TRUE(test::WaitUntil([&] { return bench->startButton()->text() == QString::fromUtf8("开始"); }));
  QFile file(QString::fromStdString(log));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::string erase;
  erase = PageTable()[kPageErase].textReport(*window.page(kPageErase));
  EXPECT_EQ(Utf8ToGbk(erase), file.readAll().toStdString());
  EXPECT_FALSE(window.ended());
}

}  // namespace
}  // namespace kvx
