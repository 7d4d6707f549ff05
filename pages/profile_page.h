// The queue-depth tab: the profiles of the best-known desktop benchmarks
// (sequential and random blocks at a queue depth and a number of threads)
// on the whole disk or on a test file of their own on one of its mounted
// volumes, each with its MB/s, IOPS and latency percentiles.
#pragma once

#include <string>
#include <vector>

#include "jobs/profile_engine.h"
#include "jobs/run_host.h"
#include "ui/disk_page.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kvx {

class CProfiles : public CDiskPage {
  Q_OBJECT

 public:
  CProfiles(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  ~CProfiles() override;

  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  void CloseRun() override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  void AppendReport(std::string& report) const;
  // Starts a run of the chosen set on the chosen target, or stops one.
  void StartRun() override;
  bool LastRunFailed() const override { return runFailed_; }
  void RelayoutControls() override;

  // Seconds each profile runs for (tests shorten it), and the region.
  void SetProfileSeconds(double seconds) { seconds_ = seconds; }
  void SetSpanBytes(uint64_t bytes) { spanBytes_ = bytes; }

  QPushButton* startButton() const { return start_; }
  QComboBox* setList() const { return sets_; }
  QComboBox* targetList() const { return targets_; }
  QCheckBox* writeBox() const { return write_; }
  QTreeWidget* table() const { return table_; }
  const ProfileResult& result() const { return result_; }

 private:
  void FillTargets();
  void ShowResult();
  void OnEnd(RunOutcome<ProfileResult> outcome);

  DriveRecord* disk_ = nullptr;
  QTreeWidget* table_ = nullptr;
  QPushButton* start_ = nullptr;
  QComboBox* sets_ = nullptr;
  QComboBox* targets_ = nullptr;
  QCheckBox* write_ = nullptr;
  std::vector<QWidget*> rightColumn_;
  double seconds_ = kProfileSeconds;
  uint64_t spanBytes_ = kProfileSpanBytes;
  bool runFailed_ = false;
  bool powerSchemeSwitched_ = false;
  ProfileResult result_;
  RunHost host_;
};

}  // namespace kvx
