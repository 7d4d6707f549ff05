// The AAM tab: the selected drive's acoustic management state and level,
// setting a new level, a short access-time test, and a sweep that
// measures the access time at every level and gives the drive its own
// level back.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/aam_engine.h"
#include "jobs/aam_texts.h"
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
  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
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
  // The sweep's levels measured so far (drawn from its snapshots), then
  // those of its result.
  const std::vector<AamSweepPoint>& sweepPoints() const { return sweepPoints_; }
  bool Running() const { return host_.running(); }
  // The drive's state as last read, the last test's reads and the last sweep.
  const AamResult& result() const { return result_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class RunKind { kNone, kTest, kSweep };

  bool DiskHasAam() const;
  // Takes the disk's run lock for a test or sweep; false, with the error
  // box, while another Korvex process writes the disk.
  bool TakeReadLock();
  // Starts body as a run of this kind, unless the disk's lock or the run host refuses.
  void BeginAamRun(RunKind kind,
                std::function<RunOutcome<AamResult>(const AamRun&, RunFeed<AamSnapshot>&)> body);
  // The Start buttons and the sweep's caption while a run goes on or not.
  void ShowRunning(bool running);
  void OnSnapshot(const AamSnapshot& snapshot);
  void OnTestEnd(const RunOutcome<AamResult>& outcome);
  void OnSweepEnd(const RunOutcome<AamResult>& outcome);
  // The view of the drive's state in result_.
  void ShowState();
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
  AamResult result_;
  std::vector<AamSweepPoint> sweepPoints_;
  // What of the running level the chart shows: its index and reads drawn.
  int drawnLevel_ = -1;
  size_t drawnReads_ = 0;
  // The disk's run lock, shared while a test or sweep reads.
  std::unique_ptr<DiskRunLock> readLock_;
  RunHost host_{this, [this](bool running) { ShowRunning(running); }};
};

}  // namespace kvx
