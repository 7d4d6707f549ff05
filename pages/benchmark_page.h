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
#include "jobs/benchmark_result.h"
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

  // The selected disk (the report names it) and the settings.
  void SetDisk(DriveRecord* disk);
  void SetSettings(AppSettings* settings) { settings_ = settings; }
  // Both setters; the Start button is enabled.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  void CloseRun() override;

  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The Start button's click: starts a run, or stops the running one.
  void StartRun() override;
  bool LastRunFailed() const override { return runFailed_; }
  void RelayoutControls() override;

  QPushButton* startButton() const { return start_; }
  QRadioButton* readButton() const { return read_; }
  QRadioButton* writeButton() const { return write_; }
  CSpeedGraph* chart() const { return chart_; }
  const BenchmarkTexts& texts() const { return texts_; }
  // The last run's result as far as it is shown (a stopped run's as it
  // was at the stop), or the empty one of the chosen mode.
  const BenchmarkResult& result() const { return result_; }

 private:
  void ChooseMode(int mode);
  void ResetResults();
  void ShowRunning(bool running);
  // Draws what result holds beyond the drawn samples and keeps it.
  void Show(BenchmarkResult result);
  void OnEnd(RunOutcome<BenchmarkResult> outcome);
  void PushTexts();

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
  int32_t mode_ = kModeRead;
  BenchmarkResult result_;
  BenchmarkTexts texts_;
  int32_t drawnMaxKBps_ = -1;  // the chart's scale follows the largest rate drawn
  bool runFailed_ = false;
  bool stopAsked_ = false;  // the Start button stopped the last run
  // The disk's run lock, shared while a read run's workers read.
  std::unique_ptr<DiskRunLock> readLock_;
  // Last: destroyed first, so no worker outlives what it reports to.
  RunHost host_{this, [this](bool running) { ShowRunning(running); }};
};

}  // namespace kvx
