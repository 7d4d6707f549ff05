// The confirmation shown before the write test or the erase writes to a
// disk. Only a disk with nothing on it that this process can open
// exclusively gets the warning form, whose OK the user must unlock; any
// other disk gets the error form, whose OK can never be enabled (naming
// the Korvex process that runs a test on it, if that is what refused it).
#pragma once

#include <QDialog>

#include <memory>

#include "disk/drive_record.h"
#include "platform/disk_system.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kvx {

class CWriteWarningDialog : public QDialog {
  Q_OBJECT

 public:
  // Decides the form for disk (null: the error form); for a writable disk
  // it holds the exclusive writing handle until the caller takes it.
  CWriteWarningDialog(const DriveRecord* disk, DiskSystem* system, QWidget* parent = nullptr);

  // The handle opened for this run's writes once the dialog was accepted;
  // null for the error form. The caller owns it from then on.
  std::shared_ptr<DiskHandle> TakeWritingHandle() { return std::move(writingHandle_); }

  // True for the warning form, false for the error form.
  bool warningForm() const { return writable_; }
  QPushButton* okButton() const { return ok_; }
  QCheckBox* confirmBox() const { return confirm_; }
  QLabel* messageLabel() const { return message_; }
  QLabel* deviceLabel() const { return device_; }

 private:
  std::shared_ptr<DiskHandle> writingHandle_;
  bool writable_ = false;
  QPushButton* ok_ = nullptr;
  QCheckBox* confirm_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* device_ = nullptr;
};

}  // namespace kvx
