// The AAM tab: the selected drive's acoustic management state and level,
// setting a new level, a short access-time test, and a sweep that
// measures the access time at every level and gives the drive its own
// level back.
#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/aam_texts.h"
#include "jobs/benchmark_context.h"
#include "jobs/run_host.h"
#include "platform/disk_run_lock.h"
#include "ui/app_settings.h"
#include "ui/disk_page.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace kvx {

class CAamSweepChart;
class CSpeedGraph;

class CTools : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: 0, the page never moves.
  CTools(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CTools() override;

  // Stores both and reads the drive's AAM state.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  QPushButton* ExclusiveStartButton() const override { return test_; }
  // Also gives a sweeping drive its own level back.
  void CloseRun() override;
  // The last sweep's levels and times; nothing before a sweep.
  void AppendReport(std::string& report) override;
  bool LastRunFailed() const override { return runFailed_; }

  // Reads the drive's AAM state into the page.
  void Refresh();
  // Set: sends the slider's level, then shows what the drive reports.
  void ApplyLevel();
  // Test: 800 random one-sector reads and their average.
  void StartTest();
  // Sweep: starts it, or stops the running one.
  void ToggleSweep();

  QPushButton* setButton() const { return set_; }
  QPushButton* testButton() const { return test_; }
  QPushButton* sweepButton() const { return sweep_; }
  QSlider* slider() const { return slider_; }
  QCheckBox* enabledBox() const { return enabledBox_; }
  QProgressBar* progress() const { return progress_; }
  CSpeedGraph* chart() const { return chart_; }
  CAamSweepChart* sweepChart() const { return sweepChart_; }
  const AamView& view() const { return view_; }
  // The four value texts as shown: current, default, new level, average.
  QStringList ValueTexts() const;
  const std::string& averageText() const { return averageText_; }
  const std::vector<AamSweepPoint>& sweepPoints() const { return sweepPoints_; }
  bool Running() const { return kind_ != RunKind::kNone; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class RunKind { kNone, kTest, kSweep };

  bool DiskHasAam() const;
  // Sends level; on failure the error box; true when the drive took it.
  bool SendLevel(int level);
  // Takes the disk's run lock for a test or sweep; false, with the error
  // box, while another Korvex process writes the disk.
  bool TakeReadLock();
  void BeginRun(RunKind kind);
  void EndRun();
  // Sets the next level and measures it; a refused level ends the sweep.
  void StartSweepLevel();
  // Ends the sweep and gives the drive its level back.
  void FinishSweep();
  void OnProgress(int code, int detail);
  void OnCompleted();
  void OnSliderMoved(int level);
  void UpdateButtons();
  void PushTexts();

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  QCheckBox* enabledBox_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* newLabel_ = nullptr;
  QPushButton* set_ = nullptr;
  QLabel* currentLabel_ = nullptr;
  QLabel* defaultLabel_ = nullptr;
  QLabel* averageLabel_ = nullptr;
  QPushButton* test_ = nullptr;
  QProgressBar* progress_ = nullptr;
  CSpeedGraph* chart_ = nullptr;
  QPushButton* sweep_ = nullptr;
  CAamSweepChart* sweepChart_ = nullptr;
  AamView view_ = AamViewWithoutAam();
  std::string averageText_;
  RunKind kind_ = RunKind::kNone;
  bool runFailed_ = false;
  std::vector<int> sweepLevels_ = AamSweepLevels();
  size_t sweepIndex_ = 0;
  int originalLevel_ = 0;
  std::vector<AamSweepPoint> sweepPoints_;
  BenchmarkContext run_;
  // The disk's run lock, shared while a test or sweep reads.
  std::unique_ptr<DiskRunLock> readLock_;
  // After the record whose state it stops: destroyed first.
  RunHost host_{this, run_.state};
};

}  // namespace kvx
