// The Erase tab: overwrites every sector of the selected disk with one of
// four methods, pass by pass, drawn block by block into the surface map,
// with an optional read-back, a log of the run and the page's text report.
#pragma once

#include <QIcon>

#include <array>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/erase_engine.h"
#include "jobs/erase_report.h"
#include "jobs/erase_result.h"
#include "jobs/run_host.h"
#include "ui/disk_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace kvx {

struct AppSettings;
class CBlockMap;

class CDestroyer : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CDestroyer(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CDestroyer() override;

  // Points the page at disk (map, log and texts stay) and shows the
  // verify setting; the Start button is enabled.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  QPushButton* ExclusiveStartButton() const override { return start_; }
  void CloseRun() override;

  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The Start button's click: confirms and starts an erase, or asks the
  // running one to stop (the page stays in its run until the worker
  // answers: until then it may still write).
  void StartRun() override;
  void RelayoutControls() override;

  QPushButton* startButton() const { return start_; }
  QComboBox* methodList() const { return method_; }
  QCheckBox* verifyBox() const { return verify_; }
  QCheckBox* fastBox() const { return fast_; }
  QSlider* passTrackbar() const { return trackbar_; }
  QLabel* passValue() const { return passValue_; }
  QLabel* lastPassLabel() const { return lastPassLabel_; }
  QProgressBar* passBar() const { return passBar_; }
  QProgressBar* runBar() const { return runBar_; }
  CBlockMap* map() const { return map_; }
  QTreeWidget* log() const { return log_; }
  const EraseTexts& texts() const { return texts_; }
  // Every row the log shows, of every run since the page was made.
  const std::vector<EraseLogRow>& logRows() const { return rows_; }
  // The method and first pass the next run takes (its disk not yet set).
  const EraseRequest& request() const { return request_; }
  // The last run's result, drawn as it went; the report's source.
  const EraseResult& result() const { return result_; }

 private:
  void ChooseMethod(int index);
  void ChoosePass(int pass);
  void ShowRunning(bool running);
  void Draw(const EraseResult& result);
  void OnEnd(RunOutcome<EraseResult> outcome);
  void ResetCells(int32_t blockCount);
  void AddLogRow(const EraseLogRow& row);
  void PushTexts();

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  CBlockMap* map_ = nullptr;
  QTreeWidget* log_ = nullptr;
  QPushButton* start_ = nullptr;
  QComboBox* method_ = nullptr;
  QCheckBox* verify_ = nullptr;
  QCheckBox* fast_ = nullptr;  // pieces of 1 MiB, a few in flight
  QSlider* trackbar_ = nullptr;
  QLabel* passValue_ = nullptr;
  QLabel* lastPassLabel_ = nullptr;
  QProgressBar* passBar_ = nullptr;
  QProgressBar* runBar_ = nullptr;
  std::array<QLabel*, 6> values_{};
  std::vector<QWidget*> rightColumn_;  // the controls that follow the right edge
  std::array<QIcon, 4> logIcons_;  // by EraseLogIcon
  EraseTexts texts_;
  std::vector<EraseLogRow> rows_;
  size_t runRows_ = 0;  // rows of the current run in rows_
  EraseRequest request_;
  EraseResult result_;
  bool powerSchemeSwitched_ = false;
  RunHost host_{this, [this](bool running) { ShowRunning(running); }};
};

}  // namespace kvx
