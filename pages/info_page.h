// The Info tab: the selected drive's identification, its supported
// features and its volumes with their space.
#pragma once

#include <QIcon>

#include <array>
#include <vector>

#include "ui/disk_page.h"
#include "disk/drive_record.h"
#include "jobs/info_report.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTreeWidget;

namespace kvx {

class CInfo : public CDiskPage {
  Q_OBJECT

 public:
  // resizeBit: the page's pendingResize bit (its row in the page table).
  CInfo(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);

  // The disk the next Refresh shows; the record outlives the page's use of it.
  void SetDisk(DriveRecord* drive) { drive_ = drive; }
  // Reads the disk's record and its volumes' space, and shows them.
  void Refresh();
  // SetDisk, then Refresh.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;

  // Replaces report with the report of the last reading.
  // Sets report to the text report of the page's result (the page table's text
  // serializer).
  void AppendReport(std::string& report) const;
  // The last reading.
  const InfoResult& result() const { return result_; }
  // The volume list grows; everything below it moves down.
  void RelayoutControls() override;

 private:
  void BuildVolumeList();
  void ShowVolumes();

  DriveRecord* drive_ = nullptr;
  InfoResult result_;

  QTreeWidget* volumes_ = nullptr;
  std::array<QGroupBox*, 2> groups_{};
  std::array<QLabel*, 8> values_{};
  std::vector<QWidget*> followBottom_;  // labels, values and boxes
  std::array<QCheckBox*, kInfoFeatureCount> boxes_{};
  QIcon driveIcon_;
  QIcon unmountedIcon_;
};

}  // namespace kvx
