// The History tab: what the history keeps of the selected drive, read anew
// when the disk is handed over, on the 60-second refresh and when the tab
// is shown. Its regressions at the top, the temperature and a chosen
// attribute over time, the read benchmark curves with the earlier ones
// faint, and the list of runs. It never touches the disk or the store.
#pragma once

#include <QSize>

#include "jobs/history_record.h"
#include "ui/disk_page.h"

class QComboBox;
class QLabel;
class QTreeWidget;

namespace kvx {

class CHistoryChart;

class CHistory : public CDiskPage {
  Q_OBJECT

 public:
  CHistory(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);

  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  void RefreshOnTimer() override;
  void RelayoutControls() override;

  // What the last load gave; empty without a disk or where no history is kept.
  const DriveHistory& history() const { return history_; }

  QLabel* notices() const { return notices_; }
  QComboBox* attributeList() const { return attributes_; }
  QTreeWidget* runList() const { return runs_; }
  CHistoryChart* temperatureChart() const { return temperature_; }
  CHistoryChart* attributeChart() const { return attribute_; }
  CHistoryChart* curveChart() const { return curves_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Reload();
  void ShowNotices();
  void FillAttributes();
  void ShowAttribute();
  void FillRuns();
  void LayOut();
  bool Fahrenheit() const;

  DriveRecord* disk_ = nullptr;
  AppSettings* settings_ = nullptr;
  bool kept_ = false;
  DriveHistory history_;
  int chosenKey_ = 0;  // the attribute shown, kept across loads
  QSize size_;         // the page's size with every growth taken
  QLabel* notices_ = nullptr;
  QComboBox* attributes_ = nullptr;
  QTreeWidget* runs_ = nullptr;
  CHistoryChart* temperature_ = nullptr;
  CHistoryChart* attribute_ = nullptr;
  CHistoryChart* curves_ = nullptr;
};

}  // namespace kvx
