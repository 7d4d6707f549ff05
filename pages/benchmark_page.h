// The Benchmark tab: the transfer-rate, access-time and burst phases on
// the selected disk, read or write, with the chart, the results and the
// page's text report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/disk_page.h"
#include "ui/app_settings.h"
#include "disk/drive_record.h"
#include "jobs/benchmark_context.h"
#include "jobs/benchmark_report.h"
#include "jobs/run_host.h"
#include "platform/disk_run_lock.h"

class QPushButton;
class QRadioButton;

namespace kvx {

class CColorLabel;
class CSpeedGraph;

class CBenchmark : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CBenchmark(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CBenchmark() override;

  // The selected disk and the settings.
  void SetDisk(DriveRecord* disk) { disk_ = disk; }
  void SetSettings(AppSettings* settings) { settings_ = settings; }
  // Both setters; the Start button is enabled.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  void CloseRun() override;

  void AppendReport(std::string& report) override;
  // The Start button's click: starts a run, or stops the running one.
  void StartRun() override;
  bool LastRunFailed() const override { return runFailed_; }
  void RelayoutControls() override;

  QPushButton* startButton() const { return start_; }
  QRadioButton* readButton() const { return read_; }
  QRadioButton* writeButton() const { return write_; }
  CSpeedGraph* chart() const { return chart_; }
  const BenchmarkTexts& texts() const { return texts_; }
  const BenchmarkContext& runRecord() const { return run_; }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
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
  // Adds one CPU usage reading to the transfer-rate phase's sum.
  void SampleCpu();
  void StartWorker(int (*worker)(BenchmarkContext*));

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
  bool runFailed_ = false;
  int cpuTimerId_ = 0;
  int32_t cpuSum_ = 0;
  int32_t cpuSamples_ = 0;
  // The disk's run lock, shared while a read run's workers read.
  std::unique_ptr<DiskRunLock> readLock_;
  // After the record whose state it stops: destroyed first.
  RunHost host_{this, run_.state};
};

}  // namespace kvx
