// The Health tab: the selected drive's SMART attributes in a colour-coded
// list, its power-on count and the verdict.
#pragma once

#include <string>

#include "ui/colorref.h"
#include "ui/disk_page.h"
#include "disk/drive_record.h"
#include "jobs/health_result.h"

class QLabel;

namespace kvx {

class CStyledListCtrl;

class CHealth : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CHealth(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);

  // The disk the next Refresh reads; the record outlives the page's use of it.
  void SetDisk(DriveRecord* drive) { drive_ = drive; }
  // Reads the SMART data. With rebuild the rows are made anew; without,
  // the existing rows get new values and rows that fail or warn now are
  // coloured (a colour is never taken away).
  void Refresh(bool rebuild);
  // SetDisk, then a rebuilding Refresh.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  // New values in the existing rows.
  void RefreshOnTimer() override;

  // Appends the report of the last reading to report.
  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  // The last reading.
  const HealthResult& result() const { return result_; }
  // The list grows; the texts below it move down.
  void RelayoutControls() override;

  // The verdict's text colour; the window text colour until the first verdict.
  ColorRef healthColor() const { return healthColor_; }

 private:
  void ShowTexts(const std::string& powerOn, const std::string& health);

  DriveRecord* drive_ = nullptr;
  HealthResult result_;
  ColorRef healthColor_ = kWindowTextColor;

  CStyledListCtrl* list_ = nullptr;
  QLabel* powerOnLabel_ = nullptr;  // 1098
  QLabel* powerOn_ = nullptr;       // 1044
  QLabel* healthLabel_ = nullptr;   // 1099
  QLabel* health_ = nullptr;        // 1045
};

}  // namespace kvx
