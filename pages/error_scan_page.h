// The Error Scan tab: a read scan of the selected disk's whole surface,
// drawn block by block into the surface map, with the failed reads listed
// and the page's text report.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/error_scan_report.h"
#include "jobs/error_scan_result.h"
#include "jobs/run_host.h"
#include "platform/disk_run_lock.h"
#include "ui/disk_page.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kvx {

class CBlockMap;
class CLegendBox;

class CErrorScan : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CErrorScan(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CErrorScan() override;

  // Resets the page for disk; the Start button is enabled.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  void CloseRun() override;

  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The Start button's click: starts a scan, or stops the running one.
  void StartRun() override;
  // Whether the last scan could not start; a completed scan has not
  // failed, however many blocks are damaged.
  bool LastRunFailed() const override { return runFailed_; }
  void RelayoutControls() override;

  QPushButton* startButton() const { return start_; }
  QCheckBox* quickBox() const { return quick_; }
  QCheckBox* fastBox() const { return fast_; }
  CBlockMap* map() const { return map_; }
  QTreeWidget* failedReads() const { return list_; }
  // The legend's entries: block size, good, damaged.
  CLegendBox* legend(int k) const { return legend_[k]; }
  // The four values in the template's order: damaged share, speed,
  // position, elapsed time.
  QLabel* value(int k) const { return values_[k]; }
  const ErrorScanTexts& texts() const { return texts_; }
  // The last scan's result as far as it is drawn; the planned blocks
  // before a scan.
  const ScanResult& result() const { return result_; }

 private:
  // Prepares the map, legend, list, texts and result for the current disk.
  void Reset();
  // Draws what changed from the result shown before.
  void Show(ScanResult result);
  void OnEnd(RunOutcome<ScanResult> outcome);
  void PushTexts();
  uint32_t SectorSize() const;

  DriveRecord* disk_ = nullptr;
  CBlockMap* map_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* start_ = nullptr;
  QCheckBox* quick_ = nullptr;
  QCheckBox* fast_ = nullptr;  // pieces of 1 MiB, a few in flight
  std::array<CLegendBox*, 3> legend_{};
  std::array<QLabel*, 4> values_{};
  std::vector<QWidget*> rightColumn_;  // the controls that follow the right edge
  ScanResult result_;
  ErrorScanTexts texts_;
  bool runFailed_ = false;
  bool powerSchemeSwitched_ = false;
  // The disk's run lock, shared while the scan's worker reads.
  std::unique_ptr<DiskRunLock> readLock_;
  // Last, so that it is destroyed first: its workers draw on this page.
  RunHost host_;
};

}  // namespace kvx
