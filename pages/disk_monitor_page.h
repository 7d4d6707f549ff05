// The Disk Monitor tab: the live read and write rates of the selected disk
// (or of all disks) once a second, their peaks and operations per second,
// and the rate history chart. It never touches the disk itself.
#pragma once

#include <QTimer>

#include <functional>
#include <vector>

#include "jobs/disk_monitor.h"
#include "ui/disk_page.h"

class QCheckBox;
class QPushButton;

namespace kvx {

class CColorLabel;
class CRateHistoryGraph;

class CMonitor : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  // procRoot and sysRoot: where the kernel's counters are read.
  CMonitor(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr,
           std::string procRoot = "/proc", std::string sysRoot = "/sys");

  // Stores both and resets the monitor for the disk.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  void CloseRun() override;
  // The Start button's click: starts monitoring, or stops it.
  void StartRun() override;
  void RelayoutControls() override;

  // One tick of the one-second timer.
  void OnTimer();
  // The monotonic clock the readings are timed with, in nanoseconds;
  // tests replace it.
  std::function<int64_t()> clock;

  bool running() const { return running_; }
  QPushButton* startButton() const { return start_; }
  QCheckBox* allDisksBox() const { return allDisks_; }
  CRateHistoryGraph* chart() const { return chart_; }
  const DiskMonitor& monitor() const { return monitor_; }
  // The samples since the last reset, as far back as the chart reaches.
  const MonitorResult& result() const { return monitor_.result(); }
  QTimer& timer() { return timer_; }
  // The six value labels: read speed, peak, I/O, then write speed, peak, I/O.
  const std::vector<CColorLabel*>& values() const { return values_; }

 private:
  // Clears history and peaks, rebuilds the reading for the disk and the
  // "全部磁盘" choice and restarts the timer.
  void Reset();
  void PushTexts();

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  std::string sysRoot_;
  DiskMonitor monitor_;
  bool countersReady_ = false;
  bool running_ = false;
  QTimer timer_;
  CRateHistoryGraph* chart_ = nullptr;
  QPushButton* start_ = nullptr;
  QCheckBox* allDisks_ = nullptr;
  std::vector<CColorLabel*> values_;
  std::vector<QWidget*> rightColumn_;  // the controls that follow the right edge
};

}  // namespace kvx
