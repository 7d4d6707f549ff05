// The main window: disk selector, temperature, image buttons and the tab
// sheet of the nine pages. It owns the disk table, the settings and the
// command-line options, runs the start-up sequence and hands the selected
// disk to the pages.
#pragma once

#include <chrono>

#include <QJsonArray>
#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>
#include <string>

#include "jobs/history_store.h"
#include "jobs/exit_status.h"
#include "app/page_table.h"
#include "app/settings.h"
#include "disk/disk_enumeration.h"
#include "jobs/run_guard.h"
#include "platform/autostart_entry.h"
#include "ui/disk_page.h"
#include "ui/guard_controls.h"
#include "ui/shell_state.h"

class QComboBox;
class QFrame;
class QPushButton;
class QTabWidget;

namespace kvx {

class CTransparentStatic;
class CTrayIcon;

class CMainDialog : public QDialog, private TimerOwner {
  Q_OBJECT

 public:
  CMainDialog(DiskSystem& system, const std::string& commandLine, QWidget* parent = nullptr);
  ~CMainDialog() override;

  // The start-up sequence; false after an early exit (its message is in
  // startupError()). ended() tells whether the program already ended
  // during start-up (an unattended Info or Health log with "/QUIT").
  bool Initialize();
  const QString& startupError() const { return startupError_; }
  bool ended() const { return ended_; }
  // The exit status of the run that ended the program through "/QUIT" or
  // of an early exit (kExitNoDisk without a disk); kExitDone when the
  // window was closed.
  ExitStatus exitStatus() const { return exitStatus_; }
  bool windowVisible() const { return windowVisible_; }
  // Where the first end of a run also writes the chosen page's JSON
  // document ("--json FILE"); empty for none.
  void SetJsonReportPath(std::string path) { jsonPath_ = std::move(path); }

  // The end of a run reported by a page; 1 when handled, 0 when an
  // earlier end was. A log that cannot be written is reported on standard
  // error.
  int OnTestDone();
  // The exit path of the Exit button, Esc and the close box.
  void ExitProgram();

  // The image buttons: the active page's report as text, a picture of the
  // window on the clipboard, and that picture saved as a PNG file chosen
  // in a file dialog.
  void CopyInformation();
  void CopyScreenshot();
  void SaveScreenshot();
  // The picture of the window written to path after the screen has
  // settled; "Error saving file" when it cannot be.
  void SaveScreenshotTo(const QString& path);
  // Replaces the file dialog of SaveScreenshot: given the proposed name,
  // returns the chosen path, empty for a cancel.
  void SetSavePathChooser(std::function<QString(const QString& proposed)> chooser);

  // The options dialog over a copy of the settings; OK puts the copy in
  // force (the tray icon added or removed, the temperature redrawn) and
  // saves it.
  void ShowOptions();
  // The start-up entry the options dialog ticks and unticks (tests give a
  // temporary root instead of the machine's).
  void SetStartupEntry(StartupEntry entry) { startupEntry_ = std::move(entry); }

  // Hides the window in the notification area (the image button beside
  // Exit); nothing happens without the icon.
  void MinimizeToTray();
  // The tray icon's double click and its menu's "Korvex".
  void ShowFromTray();
  // The tray menu's "退出": every run is stopped and joined, the program
  // ends without saving the settings.
  void ExitFromTray();
  CTrayIcon* tray() const { return tray_; }
  // A stop signal (SIGINT, SIGTERM, SIGHUP): said on standard error, then
  // as the tray's Exit, with a failure status.
  void EndBySignal(int signal);

  // The 60-second refresh: the temperature, every page, and the Health
  // page's reading kept in the history.
  void Refresh();

  // A show request is refused while the window is meant to stay hidden.
  void setVisible(bool visible) override;

  const DiskTable& diskTable() const { return table_; }
  int selectedDisk() const { return selectedDisk_; }
  const ShellState& shell() const { return shell_; }
  CDiskPage* page(int index) const { return pages_[index]; }
  QTabWidget* sheet() const { return sheet_; }
  const QString& temperatureText() const { return temperatureText_; }
  const AppSettings& settings() const { return settings_; }
  QPushButton* copyTextButton() const { return copyTextButton_; }
  QPushButton* copyPictureButton() const { return copyPictureButton_; }
  QPushButton* savePictureButton() const { return savePictureButton_; }
  QPushButton* optionsButton() const { return optionsButton_; }
  QPushButton* trayButton() const { return trayButton_; }
  QPushButton* exitButton() const { return exitButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void reject() override;

 private:
  void BuildControls();
  void BuildPages();
  // Shows message and ends start-up with status.
  bool EarlyExit(const QString& message, ExitStatus status);
  void OnDiskChanged(int index);
  void HandDiskToPages();
  void UpdateTemperatureLabel();
  std::string PageReport(int function) const;
  // Keeps a page's completed run, and the Health page's reading, in the
  // history of the selected disk.
  void KeepRunOf(const CDiskPage& page, std::chrono::system_clock::time_point started);
  void KeepHealthReading();
  // Writes the chosen page's JSON document to jsonPath_; false (and why on
  // standard error) when it cannot.
  bool WriteJsonReport(bool runFailed);
  void ShowAbout();
  void ShowHelp();
  void LayoutAfterResize(int cx, int cy);

  // TimerOwner for the run guard's refresh timer.
  int SetTimer(int eventId, int periodMs) override;
  void KillTimer(int timerId) override;

  DiskSystem& system_;
  std::string commandLine_;
  std::string jsonPath_;
  // When the program began: the JSON document's start of an unattended run.
  std::chrono::system_clock::time_point startedAt_ = std::chrono::system_clock::now();
  DiskTable table_;
  int selectedDisk_ = 0;
  AppSettings settings_;
  ShellState shell_;
  bool windowVisible_ = true;
  bool ended_ = false;
  ExitStatus exitStatus_ = kExitDone;
  QString startupError_;
  QString temperatureText_;

  QComboBox* diskCombo_ = nullptr;
  CTransparentStatic* temperatureLabel_ = nullptr;
  QPushButton* copyTextButton_ = nullptr;
  QPushButton* copyPictureButton_ = nullptr;
  QPushButton* savePictureButton_ = nullptr;
  QPushButton* optionsButton_ = nullptr;
  QPushButton* trayButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QFrame* sheetFrame_ = nullptr;
  QTabWidget* sheet_ = nullptr;
  QPixmap thermometer_;
  CTrayIcon* tray_ = nullptr;
  std::function<QString(const QString&)> savePathChooser_;
  StartupEntry startupEntry_ = InvokingUserStartupEntry();

  // The history of the disks; null when it cannot be opened.
  std::unique_ptr<HistoryStore> history_;
  // What the last kept run regressed, for the JSON of an unattended run.
  int keptPage_ = -1;
  QJsonArray keptRegressions_;

  // Made from the page table, held by tab index; children of the sheet.
  std::array<CDiskPage*, kPageCount> pages_{};

  GuardedWidget guardedExit_;
  GuardedWidget guardedCombo_;
  int refreshTimer_ = 0;
};

}  // namespace kvx
