// The drive's own logs on request from the Health tab: its self-test log
// and its error log with the error count, each as a list.
#pragma once

#include <QDialog>

#include "jobs/health_result.h"

namespace kvx {

class CStyledListCtrl;

class CDriveLogDialog : public QDialog {
  Q_OBJECT

 public:
  CDriveLogDialog(const HealthResult& result, QWidget* parent = nullptr);

  CStyledListCtrl* selfTestList() const { return selfTests_; }
  CStyledListCtrl* errorList() const { return errors_; }

 private:
  CStyledListCtrl* selfTests_ = nullptr;
  CStyledListCtrl* errors_ = nullptr;
};

}  // namespace kvx
