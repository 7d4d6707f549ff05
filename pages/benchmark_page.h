// The Benchmark tab: the transfer-rate, access-time and burst phases on
// the selected disk, read or write, with the chart, the results and the
// page's text report.
#pragma once

#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "ui/disk_page.h"
#include "ui/app_settings.h"
#include "disk/drive_record.h"
#include "jobs/benchmark_context.h"
#include "jobs/benchmark_report.h"

class QPushButton;
class QRadioButton;

namespace kvx {

class CColorLabel;
class CSpeedGraph;

class CBenchmark : public CDiskPage {
  Q_OBJECT

 public:
  explicit CBenchmark(ShellState& shell, QWidget* parent = nullptr);
  // Stops and waits for a running test first.
  ~CBenchmark() override;

  // The selected disk and the settings, given by the main window.
  void SetDisk(DriveRecord* disk) { disk_ = disk; }
  void SetSettings(AppSettings* settings) { settings_ = settings; }

  void AppendReport(std::string& report) override;
  // The Start button's click: starts a run, or stops the running one.
  void StartRun() override;
  void RelayoutControls() override;

  // Asks a running worker to stop, puts the power scheme back and returns
  // once every worker thread has ended; the page reports nothing after it.
  // For the program's exit, called from the event loop, never from within
  // the page's own shell.testDone call (its worker waits for that call).
  void StopWorkers();

  QPushButton* startButton() const { return start_; }
  QRadioButton* readButton() const { return read_; }
  QRadioButton* writeButton() const { return write_; }
  CSpeedGraph* chart() const { return chart_; }
  const BenchmarkTexts& texts() const { return texts_; }
  const BenchmarkContext& runRecord() const { return run_; }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // One phase's thread; `done` is its last act, after it has posted
  // OnWorkerGone, so a done thread can be joined at once.
  struct WorkerSlot {
    int id = 0;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void ChooseMode(int mode);
  void ResetResults();
  // Starts the lowest phase left; false when none is left.
  bool StartNextPhase();
  void Finish();
  void OnProgress(int code, int detail);
  void OnRateSample();
  void OnPhaseCompleted(int code);
  void PushTexts();
  void StopCpuTimer();

  void StartWorker(int (*worker)(BenchmarkContext*));
  void OnWorkerGone(int id);
  bool WorkerAlive() const;
  // Lets a stopped worker deliver its answer and leave, then joins it.
  void WaitForStoppedWorkers();
  // Closes the run's copy of the disk (the writing handle of a write run)
  // once no worker uses it.
  void ReleaseRunDisk();
  bool Running() const;

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  CSpeedGraph* chart_ = nullptr;
  QPushButton* start_ = nullptr;
  QRadioButton* read_ = nullptr;
  QRadioButton* write_ = nullptr;
  CColorLabel* minimumLabel_ = nullptr;
  CColorLabel* maximumLabel_ = nullptr;
  CColorLabel* averageLabel_ = nullptr;
  CColorLabel* accessTimeLabel_ = nullptr;
  CColorLabel* burstRateLabel_ = nullptr;
  CColorLabel* cpuUsageLabel_ = nullptr;
  std::vector<QWidget*> rightColumn_;  // the controls that follow the right edge
  BenchmarkTexts texts_;
  BenchmarkContext run_;
  int remainingPhases_ = 0;  // bits of the phases still to run
  int cpuTimerId_ = 0;
  int32_t cpuSum_ = 0;
  int32_t cpuSamples_ = 0;

  std::list<WorkerSlot> workers_;  // a list keeps each slot's atomic in place
  int lastWorkerId_ = 0;
  std::atomic<bool> closing_{false};
};

}  // namespace kvx
