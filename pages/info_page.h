// The Info tab: the selected drive's identification, its supported
// features and its volumes with their space.
#pragma once

#include <QIcon>

#include <array>
#include <string>
#include <vector>

#include "ui/disk_page.h"
#include "disk/drive_record.h"
#include "pages/info_report.h"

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
  // Fills every field, box and volume row from the disk's record.
  void Refresh();
  // SetDisk, then Refresh.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;

  // Replaces report with the page's report.
  void AppendReport(std::string& report) override;
  // The volume list grows; everything below it moves down.
  void RelayoutControls() override;

 private:
  void BuildVolumeList();
  void ShowTexts();

  DriveRecord* drive_ = nullptr;
  InfoTexts texts_;
  std::vector<VolumeRowTexts> rows_;

  QTreeWidget* volumes_ = nullptr;
  std::array<QGroupBox*, 2> groups_{};
  std::array<QLabel*, 7> values_{};
  std::vector<QWidget*> followBottom_;  // labels, values and boxes
  std::array<QCheckBox*, kInfoFeatureCount> boxes_{};
  QIcon driveIcon_;
  QIcon unmountedIcon_;
};

}  // namespace kvx
