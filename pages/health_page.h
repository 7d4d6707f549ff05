// The Health tab: the selected drive's SMART attributes in a colour-coded
// list, its power-on count and the verdict; below them the drive's own
// self-tests (start, progress with the time left, abort) and its logs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/colorref.h"
#include "ui/disk_page.h"
#include "disk/drive_record.h"
#include "jobs/health_drive.h"
#include "jobs/health_result.h"
#include "jobs/run_host.h"
#include "jobs/self_test_engine.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvx {

class CStyledListCtrl;

class CHealth : public CDiskPage {
  Q_OBJECT

 public:
  // How the page reaches a record's drive; tests hand it a drive of their own.
  using DriveFactory = std::function<std::unique_ptr<HealthDrive>(const DriveRecord&)>;

  // resizeBit: the page's pendingResize bit (its row in the page table).
  CHealth(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CHealth() override;

  // The disk the next Refresh reads; the record outlives the page's use of it.
  void SetDisk(DriveRecord* drive);
  // Reads the SMART data and the logs. With rebuild the rows are made
  // anew; without, the existing rows get new values and rows that fail or
  // warn now are coloured (a colour is never taken away).
  void Refresh(bool rebuild);
  // SetDisk, then a rebuilding Refresh.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  // New values in the existing rows.
  void RefreshOnTimer() override;
  // The guard's handle: the test buttons follow it.
  QPushButton* ExclusiveStartButton() const override;
  // A self-test run stops being watched; the drive's test goes on, and the
  // page says so on standard error.
  void CloseRun() override;

  // Starts the self-test under the exclusive guard and follows it; abort
  // aborts the test under way.
  void StartSelfTest(SelfTestCommand command);
  void AbortSelfTest();
  // Shows the drive's logs in a dialog.
  void ShowLogs();

  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The last reading.
  const HealthResult& result() const { return result_; }
  // The list grows; the texts and the self-test controls below it move down.
  void RelayoutControls() override;

  // The verdict's text colour; the window text colour until the first verdict.
  ColorRef healthColor() const { return healthColor_; }
  void SetDriveFactory(DriveFactory factory) { factory_ = std::move(factory); }
  // How often a run asks the drive for its progress.
  void SetPollInterval(std::chrono::milliseconds poll) { poll_ = poll; }
  bool SelfTestRunning() const { return host_.running(); }
  QString GoesOnAfterExit() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTexts(const std::string& powerOn, const std::string& health);
  void ShowSelfTestPanel();
  void OnRunEnd(RunOutcome<SelfTestRun> outcome);

  DriveRecord* drive_ = nullptr;
  AppSettings* settings_ = nullptr;
  DriveFactory factory_;
  std::unique_ptr<HealthDrive> healthDrive_;
  HealthResult result_;
  ColorRef healthColor_ = kWindowTextColor;
  std::optional<SelfTestProgress> progress_;  // of the page's run under way
  std::shared_ptr<std::atomic<bool>> abort_;
  std::chrono::milliseconds poll_{std::chrono::seconds(2)};
  bool powerSchemeUnused_ = false;  // the guard's flag when no settings are handed over

  CStyledListCtrl* list_ = nullptr;
  QLabel* powerOnLabel_ = nullptr;  // 1098
  QLabel* powerOn_ = nullptr;       // 1044
  QLabel* healthLabel_ = nullptr;   // 1099
  QLabel* health_ = nullptr;        // 1045
  QPushButton* shortTest_ = nullptr;
  QPushButton* extendedTest_ = nullptr;
  QPushButton* conveyanceTest_ = nullptr;
  QPushButton* abortTest_ = nullptr;
  QPushButton* logs_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* selfTestText_ = nullptr;
  QLabel* reason_ = nullptr;
  QPushButton* guardGate_ = nullptr;
  RunHost host_{this};
};

}  // namespace kvx
