#include "app/main_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/dialog_layout.h"
#include "jobs/disk_list.h"
#include "ui/fill_gradient.h"
#include "ui/message_box.h"
#include "app/options_dialog.h"
#include "app/result_log.h"
#include "jobs/history_json.h"
#include "jobs/history_keeper.h"
#include "jobs/history_summary.h"
#include "jobs/report_json.h"
#include "app/tray_icon.h"
#include "ui/translation.h"
#include "ui/transparent_static.h"
#include "disk/smart.h"
#include "platform/stop_signals.h"
#include "text/screenshot_name.h"

namespace kvx {
namespace {


// Template 102, in dialog units.
constexpr ControlRect kDialogSize{0, 0, 376, 275};
constexpr ControlRect kComboRect{7, 5, 149, 148};
constexpr ControlRect kTemperatureRect{170, 8, 52, 8};
constexpr ControlRect kCopyTextRect{227, 3, 19, 17};
constexpr ControlRect kCopyPictureRect{247, 3, 19, 17};
constexpr ControlRect kSavePictureRect{267, 3, 19, 17};
constexpr ControlRect kOptionsRect{287, 3, 19, 17};
constexpr ControlRect kTrayRect{310, 3, 19, 17};
constexpr ControlRect kExitRect{333, 3, 36, 17};
constexpr ControlRect kFrameRect{7, 28, 362, 246};

// The wait before a picture of the window is taken, so that the area under
// a closed dialog has been repainted.
constexpr int kSettlingMs = 500;

// A picture-only button: its tooltip is also its name for screen readers.
QPushButton* ImageButton(QWidget* parent, const char* icon, const QString& tooltip) {
  auto* button = new QPushButton(parent);
  button->setIcon(QIcon(QString::fromLatin1(icon)));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

CMainDialog::CMainDialog(DiskSystem& system, const std::string& commandLine, QWidget* parent)
    : QDialog(parent), system_(system), commandLine_(commandLine) {
  setWindowTitle(tr("Korvex 专业版 v3.00 - 硬盘工具"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvexpro.svg")));
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  const DialogFontMetrics font = MeasureDialogFont(DialogFont());
  const ControlRect size = DialogRectToPixels(kDialogSize, font);
  resize(size.width, size.height);
  BuildControls();
  BuildPages();
}

// The icon never outlives the window; every run is closed first, while the
// settings and the disk table the pages point to still exist.
CMainDialog::~CMainDialog() {
  tray_->RemoveTrayIcon();
  for (CDiskPage* page : pages_) page->CloseRun();
}

void CMainDialog::BuildControls() {
  const DialogFontMetrics font = MeasureDialogFont(DialogFont());
  diskCombo_ = new QComboBox(this);
  PlaceControl(diskCombo_, kComboRect, font);
  // A drop-down list's closed height is one line.
  diskCombo_->resize(diskCombo_->width(), diskCombo_->sizeHint().height());
  connect(diskCombo_, &QComboBox::activated, this, &CMainDialog::OnDiskChanged);

  temperatureLabel_ = new CTransparentStatic(this);
  PlaceControl(temperatureLabel_, kTemperatureRect, font);
  temperatureLabel_->setMinimumHeight(temperatureLabel_->sizeHint().height());
  temperatureLabel_->SetBold(true);

  copyTextButton_ = ImageButton(this, ":/buttons/copy_text.svg", tr("复制信息到剪贴板"));
  copyPictureButton_ = ImageButton(this, ":/buttons/copy_picture.svg", tr("复制截图到剪贴板"));
  savePictureButton_ = ImageButton(this, ":/buttons/save_picture.svg", tr("保存屏幕截图"));
  optionsButton_ = ImageButton(this, ":/buttons/options.svg", tr("选项"));
  trayButton_ = ImageButton(this, ":/buttons/minimize_tray.svg", tr("最小化到系统托盘"));
  PlaceControl(copyTextButton_, kCopyTextRect, font);
  PlaceControl(copyPictureButton_, kCopyPictureRect, font);
  PlaceControl(savePictureButton_, kSavePictureRect, font);
  PlaceControl(optionsButton_, kOptionsRect, font);
  PlaceControl(trayButton_, kTrayRect, font);

  exitButton_ = new QPushButton(tr("退出"), this);
  PlaceControl(exitButton_, kExitRect, font);
  exitButton_->setAutoDefault(false);
  connect(exitButton_, &QPushButton::clicked, this, &CMainDialog::ExitProgram);
  connect(copyTextButton_, &QPushButton::clicked, this, &CMainDialog::CopyInformation);
  connect(copyPictureButton_, &QPushButton::clicked, this, &CMainDialog::CopyScreenshot);
  connect(savePictureButton_, &QPushButton::clicked, this, &CMainDialog::SaveScreenshot);
  connect(optionsButton_, &QPushButton::clicked, this, &CMainDialog::ShowOptions);
  connect(trayButton_, &QPushButton::clicked, this, &CMainDialog::MinimizeToTray);
  // The PNG writer is a plugin of Qt's: without it there is nothing to save with.
  savePictureButton_->setEnabled(QImageWriter::supportedImageFormats().contains("png"));

  tray_ = new CTrayIcon(this);
  connect(tray_, &CTrayIcon::showRequested, this, &CMainDialog::ShowFromTray);
  connect(tray_, &CTrayIcon::exitRequested, this, &CMainDialog::ExitFromTray);

  sheetFrame_ = new QFrame(this);
  sheetFrame_->setFrameShape(QFrame::Box);
  PlaceControl(sheetFrame_, kFrameRect, font);
  sheet_ = new QTabWidget(this);
  sheet_->setGeometry(sheetFrame_->geometry());
  sheet_->setIconSize(QSize(16, 16));
  // Nine tabs fit the start-up width only with compact items.
  sheet_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 20px; padding: 0px 2px; }"));
  sheet_->tabBar()->setExpanding(false);

  thermometer_ = QIcon(QStringLiteral(":/icons/thermometer.svg")).pixmap(QSize(9, 17));
  guardedExit_ = GuardedWidget(exitButton_);
  guardedCombo_ = GuardedWidget(diskCombo_);
}

void CMainDialog::BuildPages() {
  shell_.mainWindow = this;
  shell_.options = &shell_.launch;
  shell_.system = &system_;
  shell_.testDone = [this] { return OnTestDone(); };
  std::string error;
  history_ = HistoryStore::OpenDefault(error);
  if (!history_) std::fprintf(stderr, "Korvex Pro: runs are not kept: %s\n", error.c_str());
  shell_.loadHistory = [this](const DriveRecord& drive) {
    const DriveIdentity identity = IdentityOf(drive);
    if (!history_) return DriveHistory{identity, {}, {}, {}, {}};
    // Every run; the readings of the last weeks, which the charts span.
    return history_->Load(identity, {}, std::chrono::system_clock::now() - kShownReadings);
  };
  shell_.runCompleted = [this](const CDiskPage& page, std::chrono::system_clock::time_point started) {
    KeepRunOf(page, started);
  };
  for (const PageRow& row : PageTable()) {
    pages_[row.index] = row.make(shell_, row.resizeBit);
    sheet_->addTab(pages_[row.index], QIcon(QString::fromLatin1(row.icon)), UiText(row.caption));
    WidenToTexts(pages_[row.index]);
    SetReadingTabOrder(pages_[row.index]);
  }
}

bool CMainDialog::EarlyExit(const QString& message, ExitStatus status) {
  startupError_ = message;
  exitStatus_ = status;
  ShowError(this, message);
  return false;
}

bool CMainDialog::Initialize() {
  shell_.launch = ParseProgramOptions(commandLine_);
  settings_ = AppSettings{};
  LoadSettings(settings_);
  shell_.pendingResize = 0;
  sheet_->setCurrentIndex(kPageBenchmark);

  shell_.minClientWidth = shell_.lastClientWidth = width();
  shell_.minClientHeight = shell_.lastClientHeight = height();
  for (CDiskPage* page : pages_) {
    page->resize.baseWidth = width();
    page->resize.baseHeight = height();
  }
  // The nine captions need a little more than the template's width with
  // this font: the window opens that much wider, laid out as any growth.
  const int tabStrip = sheet_->tabBar()->sizeHint().width() + 4;
  if (tabStrip > sheet_->width()) {
    const int cx = width() + tabStrip - sheet_->width();
    resize(cx, height());
    LayoutAfterResize(cx, height());
    shell_.minClientWidth = cx;
  }

  EnumerateDisks(system_, table_);
  for (const std::string& text : table_.comboTexts) diskCombo_->addItem(QString::fromStdString(text));
  selectedDisk_ = 0;
  if (table_.count < 1)
    return EarlyExit(UiText(NoDiskMessage(IsUserAdministrator(system_))), kExitNoDisk);

  const LaunchOptions& options = shell_.launch;
  if (options.diskIndex != -1) {
    if (options.diskIndex > table_.count - 1)
      return EarlyExit(tr("选择的驱动器不存在"), kExitFailed);
    if (options.diskIndex > 0) {
      selectedDisk_ = options.diskIndex;
      diskCombo_->setCurrentIndex(selectedDisk_);
      OnDiskChanged(selectedDisk_);
      if (ended_) return true;
    }
  }
  diskCombo_->setCurrentIndex(selectedDisk_);

  RegisterMainControls(this, &guardedExit_, &guardedCombo_);
  HandDiskToPages();
  if (ended_) return true;
  // An unattended run has nobody to bring the window back.
  if (settings_.temperatureTrayIcon && !options.quitAfterRun) tray_->AddTrayIcon(settings_);
  UpdateTemperatureLabel();
  if (settings_.startMinimized && tray_->CanHideWindow()) windowVisible_ = false;

  if (options.function != -1 && options.function < kPageCount) {
    sheet_->setCurrentIndex(options.function);
    if (options.startRun && PageTable()[options.function].startSwitch) {
      // The run will hold the power scheme or a test file: a stop signal
      // from now on stops it first.
      DeferStopSignals();
      pages_[options.function]->StartRun();
    }
    if (ended_) return true;
  }
  if (options.startHidden && tray_->CanHideWindow()) MinimizeToTray();
  return true;
}

void CMainDialog::OnDiskChanged(int index) {
  if (index < 0 || index >= table_.count) return;
  selectedDisk_ = index;
  UpdateTemperatureLabel();
  HandDiskToPages();
}

void CMainDialog::HandDiskToPages() {
  DriveRecord* disk = &table_.records[selectedDisk_];
  std::vector<QWidget*> starts;
  for (CDiskPage* page : pages_)
    if (QWidget* start = page->ExclusiveStartButton()) starts.push_back(start);
  shell_.exclusiveStarts.Assign(starts);

  for (const PageRow& row : PageTable()) {
    pages_[row.index]->HandDisk(disk, &settings_);
    // An unattended log of a page without a run is written now; with
    // "/QUIT" the program has ended here.
    if (row.unattendedEnd == UnattendedEnd::kAtHandOver && shell_.launch.function == row.index)
      OnTestDone();
    if (ended_) return;
  }
}

void CMainDialog::UpdateTemperatureLabel() {
  const int celsius = ReadTemperature(table_.records[selectedDisk_]);
  const TemperatureLabel label =
      FormatTemperatureLabel(celsius, settings_.temperatureUnits, settings_.temperatureShowBoth);
  temperatureText_ = QString::fromStdString(label.text);
  temperatureLabel_->setText(temperatureText_);
  // Without a reading the icon keeps what it showed.
  if (label.trayValue)
    tray_->UpdateTrayIcon(*label.trayValue, table_.records[selectedDisk_].model, settings_);
}

std::string CMainDialog::PageReport(int function) const {
  std::string report;
  if (function < 0 || function >= kPageCount) return report;
  if (const auto text = PageTable()[function].textReport) report = text(*pages_[function]);
  return report;
}

void CMainDialog::KeepRunOf(const CDiskPage& page, std::chrono::system_clock::time_point started) {
  const auto at = std::find(pages_.begin(), pages_.end(), &page);
  if (!history_ || table_.count < 1 || at == pages_.end()) return;
  const PageRow& row = PageTable()[static_cast<size_t>(at - pages_.begin())];
  // The file benchmark's volume may be on another disk than the one chosen.
  if (!KeptInHistory(row.test) || row.index == kPageFileBenchmark) return;
  const DriveRecord& drive = table_.records[selectedDisk_];
  QJsonObject document = ReportDocument(
      {row.test, &drive, started, std::chrono::system_clock::now(), RunEndName(RunEnd::kCompleted), 0, {},
       "korvexpro"},
      row.jsonReport(page));
  const KeptRun kept = KeepRun(*history_, IdentityOf(drive), document);
  if (!kept.stored) std::fprintf(stderr, "Korvex Pro: the run is not kept: %s\n", history_->LastError().c_str());
  keptPage_ = row.index;
  keptRegressions_ = RegressionsJson(kept.regressions);
}

void CMainDialog::KeepHealthReading() {
  if (!history_ || table_.count < 1) return;
  const QJsonObject health = PageTable()[kPageHealth].jsonReport(*pages_[kPageHealth]);
  if (const auto reading = ReadingOfHealth(health, std::chrono::system_clock::now()))
    KeepReading(*history_, IdentityOf(table_.records[selectedDisk_]), *reading);
}

int CMainDialog::OnTestDone() {
  // Only the page whose run just ended can have failed before the first end.
  const bool runFailed =
      std::any_of(pages_.begin(), pages_.end(), [](CDiskPage* page) { return page->LastRunFailed(); });
  // What the chosen page's result found (a failing drive, damaged blocks)
  // is the verdict of an unattended run.
  const int32_t chosen = shell_.launch.function;
  const bool trouble = chosen >= 0 && chosen < kPageCount && PageTable()[chosen].driveInTrouble &&
                       PageTable()[chosen].driveInTrouble(*pages_[chosen]);
  const TestDoneOutcome outcome = HandleTestDone(
      shell_.launch,
      [this](int32_t function) {
        return function < kPageCount && PageTable()[function].logged ? PageReport(function)
                                                                      : std::string();
      },
      WriteLogFile, runFailed, trouble);
  if (outcome.logError != 0)
    std::fprintf(stderr, "Korvex Pro: cannot write the log %s: %s\n", shell_.launch.logPath.c_str(),
                 LogErrorText(shell_.launch.logPath, outcome.logError).c_str());
  ExitStatus status = outcome.exitStatus;
  if (outcome.result == 1 && !jsonPath_.empty() && !WriteJsonReport(runFailed))
    status = kExitFailed;
  if (outcome.quit) {
    exitStatus_ = status;
    ExitProgram();
  }
  return outcome.result;
}

bool CMainDialog::WriteJsonReport(bool runFailed) {
  const int32_t chosen = shell_.launch.function;
  QJsonObject result;
  std::string_view test = "none";
  if (chosen >= 0 && chosen < kPageCount) {
    test = PageTable()[chosen].test;
    result = PageTable()[chosen].jsonReport(*pages_[chosen]);
  }
  const DriveRecord* drive = table_.count > 0 ? &table_.records[selectedDisk_] : nullptr;
  QJsonObject document = ReportDocument(
      {test, drive, startedAt_, std::chrono::system_clock::now(),
       RunEndName(runFailed ? RunEnd::kFailed : RunEnd::kCompleted), 0, {}, "korvexpro"},
      result);
  if (keptPage_ == chosen) document["regressions"] = keptRegressions_;
  if (WriteLogFile(jsonPath_, JsonBytes(document))) return true;
  const int error = errno;
  std::fprintf(stderr, "Korvex Pro: cannot write the JSON report %s: %s\n", jsonPath_.c_str(),
               LogErrorText(jsonPath_, error).c_str());
  return false;
}

void CMainDialog::ExitProgram() {
  QStringList goingOn;
  for (const CDiskPage* page : pages_)
    if (const QString notice = page->GoesOnAfterExit(); !notice.isEmpty()) goingOn << notice;
  if (!goingOn.isEmpty()) ShowNotice(this, goingOn.join(QLatin1Char('\n')));
  SaveSettings(settings_);
  ended_ = true;
  done(QDialog::Rejected);
}

void CMainDialog::CopyInformation() {
  const std::string report = PageReport(sheet_->currentIndex());
  QGuiApplication::clipboard()->setText(QString::fromUtf8(report));
}

void CMainDialog::CopyScreenshot() {
  const QPixmap picture = grab();
  if (picture.isNull()) return;
  QGuiApplication::clipboard()->setImage(picture.toImage());
}

void CMainDialog::SaveScreenshot() {
  const std::string caption = sheet_->tabText(sheet_->currentIndex()).toStdString();
  const QString proposed =
      QString::fromStdString(ScreenshotFileName(caption, table_.records[selectedDisk_].model));
  QString path;
  if (savePathChooser_) {
    path = savePathChooser_(proposed);
  } else {
    QFileDialog dialog(this, QString(), QString(), tr("便携的网络图像文件格式(*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(proposed);
    if (dialog.exec() == QDialog::Accepted) path = dialog.selectedFiles().value(0);
  }
  if (path.isEmpty()) return;
  SaveScreenshotTo(path);
}

void CMainDialog::SaveScreenshotTo(const QString& path) {
  // Timers and a running test's progress go on during the wait.
  QEventLoop settle;
  QTimer::singleShot(kSettlingMs, &settle, &QEventLoop::quit);
  settle.exec();
  // Written beside the path and renamed over it: a failed save leaves an
  // older picture whole.
  QSaveFile file(path);
  const QImage picture = grab().toImage().convertToFormat(QImage::Format_RGB888);
  if (picture.isNull() || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") ||
      !file.commit())
    ShowError(this, QStringLiteral("Error saving file"));
}

void CMainDialog::SetSavePathChooser(std::function<QString(const QString&)> chooser) {
  savePathChooser_ = std::move(chooser);
}

void CMainDialog::ShowOptions() {
  AppSettings working = settings_;
  COptionsSheet sheet(this, working, startupEntry_);
  if (sheet.exec() != QDialog::Accepted) return;
  if (settings_.temperatureTrayIcon && !working.temperatureTrayIcon) tray_->RemoveTrayIcon();
  if (!settings_.temperatureTrayIcon && working.temperatureTrayIcon) tray_->AddTrayIcon(working);
  // The run guard's own flag may have changed under the dialog: a test can
  // end while it is open.
  working.powerSchemeSwitched = settings_.powerSchemeSwitched;
  settings_ = working;
  UpdateTemperatureLabel();
  SaveSettings(settings_);
}

void CMainDialog::MinimizeToTray() {
  if (!tray_->CanHideWindow()) return;
  windowVisible_ = false;
  hide();
}

void CMainDialog::ShowFromTray() {
  windowVisible_ = true;
  show();
  raise();
  activateWindow();
}

void CMainDialog::EndBySignal(int signal) {
  std::fprintf(stderr, "Korvex Pro: stopped by %s\n", strsignal(signal));
  exitStatus_ = kExitFailed;
  // A box a page opened (a run's error) runs an event loop of its own,
  // which would keep the window's from ending: it is closed unanswered.
  for (int k = 0; k < 8; ++k) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this) break;
    modal->close();
  }
  ExitFromTray();
}

void CMainDialog::ExitFromTray() {
  tray_->RemoveTrayIcon();
  for (CDiskPage* page : pages_) page->CloseRun();
  ended_ = true;
  done(QDialog::Rejected);
}

void CMainDialog::setVisible(bool visible) {
  if (visible && !windowVisible_) return;
  QDialog::setVisible(visible);
}

void CMainDialog::reject() {
  // Esc and the close box are refused while a test holds the Exit button.
  if (!exitButton_->isEnabled()) {
    QApplication::beep();
    return;
  }
  ExitProgram();
}

void CMainDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CMainDialog::contextMenuEvent(QContextMenuEvent* event) {
  // Window managers keep their system menus to themselves; the About item
  // lives in the window's own context menu.
  QMenu menu(this);
  menu.addAction(tr("(&A)关于 Korvex 专业版..."), this, &CMainDialog::ShowAbout);
  menu.exec(event->globalPos());
}

void CMainDialog::ShowAbout() {
  QDialog about(this);
  about.setWindowTitle(tr("关于 Korvex 专业版"));
  auto* layout = new QVBoxLayout(&about);
  auto* icon = new QLabel(&about);
  icon->setPixmap(windowIcon().pixmap(QSize(32, 32)));
  icon->setAlignment(Qt::AlignCenter);
  auto* text = new QLabel(tr("Korvex 专业版 v3.00"), &about);
  text->setAlignment(Qt::AlignCenter);
  auto* buttons = new QDialogButtonBox(&about);
  buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(icon);
  layout->addWidget(text);
  layout->addWidget(buttons);
  about.exec();
}

void CMainDialog::ShowHelp() {
  // Beside the program when run from its build folder, else where the
  // package installs it; no message on failure.
  QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/korvexpro.html");
  if (!QFileInfo::exists(path)) path = QString::fromUtf8(KVX_HELP_DIR "/korvexpro.html");
  // A viewer of our own: the program runs as root, a web browser must not.
  auto* viewer = new QDialog(this);
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setObjectName(QStringLiteral("helpViewer"));
  viewer->setWindowTitle(tr("Korvex 专业版 帮助"));
  auto* browser = new QTextBrowser(viewer);
  browser->setOpenExternalLinks(false);
  browser->setSource(QUrl::fromLocalFile(path));
  auto* layout = new QVBoxLayout(viewer);
  layout->addWidget(browser);
  viewer->resize(640, 480);
  viewer->show();
}

void CMainDialog::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const int frameTop = sheetFrame_->geometry().top();
  const int line = frameTop - 2;
  FillGradient(painter, QRect(0, 0, width(), std::max(line, 0)), Rgb(240, 240, 240),
               Rgb(208, 208, 208), kGradientRows);
  painter.fillRect(QRect(0, line, width(), height() - line), QColor(240, 240, 240));
  painter.fillRect(QRect(0, line, width(), 1), Qt::black);
  const QRect combo = diskCombo_->geometry();
  painter.drawPixmap(combo.right() + 1 + 7, combo.top() + 2, thermometer_);
  QDialog::paintEvent(event);
}

void CMainDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int cx = std::max(width(), shell_.minClientWidth);
  const int cy = std::max(height(), shell_.minClientHeight);
  if (!shell_.firstSizeSeen) {
    shell_.firstSizeSeen = true;
    return;
  }
  LayoutAfterResize(cx, cy);
}

void CMainDialog::LayoutAfterResize(int cx, int cy) {
  const int dx = cx - shell_.lastClientWidth;
  const int dy = cy - shell_.lastClientHeight;
  shell_.lastClientWidth = cx;
  shell_.lastClientHeight = cy;

  MoveByGrowth(diskCombo_, dx, dy, GrowthMode::kStay, kGrowWidth);
  for (QWidget* w : {static_cast<QWidget*>(temperatureLabel_), static_cast<QWidget*>(copyTextButton_),
                     static_cast<QWidget*>(copyPictureButton_), static_cast<QWidget*>(savePictureButton_),
                     static_cast<QWidget*>(optionsButton_), static_cast<QWidget*>(trayButton_),
                     static_cast<QWidget*>(exitButton_)})
    MoveByGrowth(w, dx, dy, GrowthMode::kFollowRight, kGrowNone);
  MoveByGrowth(sheetFrame_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(sheet_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);

  shell_.pendingResize = AllResizeBits();
  for (const PageRow& row : PageTable()) {
    if (row.resizeBit == 0) continue;
    CDiskPage* page = pages_[row.index];
    page->resize.growX = cx - page->resize.baseWidth;
    page->resize.growY = cy - page->resize.baseHeight;
    if (sheet_->currentWidget() == page) {
      shell_.pendingResize &= ~page->resizeBit();
      page->RelayoutControls();
    }
  }
  update();
}

void CMainDialog::Refresh() {
  UpdateTemperatureLabel();
  // The Health page's new reading is kept before the History page, which
  // comes after it, reloads.
  for (CDiskPage* page : pages_) {
    page->RefreshOnTimer();
    if (page == pages_[kPageHealth]) KeepHealthReading();
  }
}

void CMainDialog::timerEvent(QTimerEvent* event) {
  if (event->timerId() == refreshTimer_) Refresh();
  QDialog::timerEvent(event);
}

int CMainDialog::SetTimer(int eventId, int periodMs) {
  if (eventId != kRefreshTimerId) return 0;
  if (refreshTimer_) killTimer(refreshTimer_);
  refreshTimer_ = startTimer(periodMs);
  return refreshTimer_;
}

void CMainDialog::KillTimer(int timerId) {
  if (timerId == 0) return;
  killTimer(timerId);
  if (timerId == refreshTimer_) refreshTimer_ = 0;
}

}  // namespace kvx
