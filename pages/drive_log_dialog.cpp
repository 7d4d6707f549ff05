#include "pages/drive_log_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "jobs/drive_logs_table.h"
#include "pages/health_view.h"
#include "pages/styled_list.h"
#include "ui/dialog_layout.h"
#include "ui/translation.h"

namespace kvx {
namespace {

// Dialog units.
constexpr ControlRect kDialogSize{0, 0, 330, 226};
constexpr ControlRect kSelfTestLabelRect{7, 7, 316, 8};
constexpr ControlRect kSelfTestListRect{7, 17, 316, 96};
constexpr ControlRect kErrorLabelRect{7, 119, 316, 8};
constexpr ControlRect kErrorListRect{7, 129, 316, 72};
constexpr ControlRect kCloseRect{273, 205, 50, 14};

void Fill(CStyledListCtrl* list, const LogTable& table) {
  for (size_t c = 0; c < table.headings.size(); ++c)
    list->InsertColumn(static_cast<int>(c), QString::fromStdString(table.headings[c]), Qt::AlignLeft);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const int row = static_cast<int>(r);
    list->InsertItem(row, QString::fromStdString(table.rows[r][0]));
    for (size_t c = 1; c < table.rows[r].size(); ++c)
      list->SetItemText(row, static_cast<int>(c), QString::fromStdString(table.rows[r][c]));
    if (table.failed[r]) {
      const CellFormat format = *RowFormatFor(AttributeStatus::Failed);
      list->SetRowBkColor(row, format.bkColor);
      list->SetRowStyle(row, format.flags);
    }
  }
  for (int c = 0; c < list->columnCount(); ++c) list->resizeColumnToContents(c);
}

QString SelfTestHeading(const DriveLogs& logs) {
  if (!logs.support.any() && !logs.selfTestLogRead) return CDriveLogDialog::tr("自检日志：此驱动器不支持自检");
  if (!logs.selfTestLogRead) return CDriveLogDialog::tr("自检日志：无法读取");
  return CDriveLogDialog::tr("自检日志：%1 项（最新的在前）").arg(logs.selfTests.size());
}

QString ErrorHeading(const DriveLogs& logs) {
  if (!logs.errorLog) return CDriveLogDialog::tr("错误日志：驱动器没有错误日志，或无法读取");
  return CDriveLogDialog::tr("错误日志：驱动器共记录 %1 个错误，保留 %2 条（最新的在前）")
      .arg(logs.errorLog->count)
      .arg(logs.errorLog->entries.size());
}

}  // namespace

CDriveLogDialog::CDriveLogDialog(const HealthResult& result, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("驱动器日志"));
  setFont(DialogFont());
  const DialogFontMetrics font = MeasureDialogFont(DialogFont());
  const ControlRect size = DialogRectToPixels(kDialogSize, font);
  resize(size.width, size.height);

  const DriveLogs& logs = result.logs;
  auto* selfTestLabel = new QLabel(SelfTestHeading(logs), this);
  selfTests_ = new CStyledListCtrl(this);
  selfTests_->setObjectName(QStringLiteral("selfTestLog"));
  Fill(selfTests_, SelfTestLogTable(logs.selfTests, UiWording));
  auto* errorLabel = new QLabel(ErrorHeading(logs), this);
  errors_ = new CStyledListCtrl(this);
  errors_->setObjectName(QStringLiteral("errorLog"));
  Fill(errors_, ErrorLogTable(logs.errorLog.value_or(ErrorLog{}), result.source == HealthSource::kNvme, UiWording));
  auto* close = new QPushButton(tr("关闭"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  PlaceControl(selfTestLabel, kSelfTestLabelRect, font);
  PlaceControl(selfTests_, kSelfTestListRect, font);
  PlaceControl(errorLabel, kErrorLabelRect, font);
  PlaceControl(errors_, kErrorListRect, font);
  PlaceControl(close, kCloseRect, font);
}

}  // namespace kvx
