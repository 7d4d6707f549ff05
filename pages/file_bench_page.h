// The File Benchmark tab: write and read rates of a test file on one of
// the selected disk's mounted volumes, for fifteen transfer sizes.
#pragma once

#include <memory>
#include <string>

#include "ui/disk_page.h"
#include "ui/eliding_combo_box.h"
#include "jobs/file_bench_engine.h"
#include "jobs/run_host.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kvx {

class CFileBenchChart;
class TestFolder;

class CFileTest : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CFileTest(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CFileTest() override;

  // The disk's mounted volumes fill the drive list; a run going on for
  // the previous disk is stopped first, then the results are cleared.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  void CloseRun() override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The Start button's click: starts a run, or asks the running one to stop.
  void StartRun() override;
  bool LastRunFailed() const override { return runFailed_; }
  void RelayoutControls() override;

  // Where test files are made (tests put a fake there); the page's own is
  // the machine's folders.
  void SetTestFolder(TestFolder* files) { files_ = files; }
  // Seconds each size and direction is measured for (tests shorten it).
  void SetMeasureSeconds(double seconds) { measureSeconds_ = seconds; }

  QPushButton* startButton() const { return start_; }
  CElidingComboBox* driveList() const { return drives_; }
  QComboBox* fileSizeList() const { return fileSizes_; }
  QSpinBox* delayEdit() const { return delay_; }
  QLabel* noVolumeLabel() const { return noVolume_; }
  CFileBenchChart* chart() const { return chart_; }
  // The last run's result (the one going on: what it measured so far);
  // before any run on this disk, the chosen volume and file size.
  const FileBenchResult& result() const { return result_; }

 private:
  void ResetResults();
  void FillDriveList();
  void OnSnapshot(FileBenchResult snapshot);
  void OnEnd(RunOutcome<FileBenchResult> outcome);
  // Refuses a start on a disk without a mounted volume, as an ended run.
  void RefuseStart();

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  CFileBenchChart* chart_ = nullptr;
  QPushButton* start_ = nullptr;
  CElidingComboBox* drives_ = nullptr;
  QComboBox* fileSizes_ = nullptr;
  QSpinBox* delay_ = nullptr;
  QLabel* noVolume_ = nullptr;
  std::vector<QWidget*> rightColumn_;  // the controls that follow the right edge
  std::unique_ptr<TestFolder> machineFolders_;
  TestFolder* files_ = nullptr;
  double measureSeconds_ = kFileBenchMinimumSeconds;
  bool runFailed_ = false;
  FileBenchResult result_;
  // After what its workers use: destroyed first.
  RunHost host_;
};

}  // namespace kvx
