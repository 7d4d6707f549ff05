#include "pages/health_page.h"

#include <QLabel>

#include <algorithm>

#include "ui/dialog_layout.h"
#include "ui/translation.h"
#include "ui/qt_colorref.h"
#include "pages/health_view.h"
#include "pages/styled_list.h"

namespace kvx {
namespace {

// Template 142, dialog units.
constexpr ControlRect kListRect{0, 0, 357, 182};          // 1017
constexpr ControlRect kPowerOnLabelRect{4, 187, 46, 8};   // 1098
constexpr ControlRect kPowerOnRect{52, 187, 120, 8};      // 1044
constexpr ControlRect kHealthLabelRect{4, 199, 46, 8};    // 1099
constexpr ControlRect kHealthRect{52, 199, 120, 8};       // 1045

QLabel* BoldValue(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = DialogFont();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// "(01) name": the identifier stays, the name is translated.
QString IdAndName(const std::string& cell) {
  const size_t split = cell.rfind(") ", 4);
  if (cell.empty() || cell[0] != '(' || split == std::string::npos) return UiText(cell);
  return QString::fromStdString(cell.substr(0, split + 2)) + UiText(cell.substr(split + 2));
}

}  // namespace

CHealth::CHealth(ShellState& shell, uint32_t resizeBit, QWidget* parent) : CDiskPage(shell, resizeBit, parent) {
  list_ = new CStyledListCtrl(this);
  list_->setObjectName(QStringLiteral("attributeList"));
  for (int c = 0; c < kHealthColumnCount; ++c) {
    const HealthColumn& column = kHealthColumns[c];
    list_->InsertColumn(c, UiText(column.heading), Qt::AlignLeft, column.width);
    if (column.background) {
      list_->SetColumnBkColor(c, *column.background);
      list_->SetColumnStyle(c, kFormatBkColor);
    }
  }
  powerOnLabel_ = new QLabel(tr("通电时间："), this);
  healthLabel_ = new QLabel(tr("健康状态："), this);
  powerOn_ = BoldValue(this);
  health_ = BoldValue(this);
  Place(list_, kListRect);
  Place(powerOnLabel_, kPowerOnLabelRect);
  Place(powerOn_, kPowerOnRect);
  Place(healthLabel_, kHealthLabelRect);
  Place(health_, kHealthRect);
  ShowTexts({}, {});  // empty until the first reading
}

void CHealth::HandDisk(DriveRecord* disk, AppSettings*) {
  SetDisk(disk);
  Refresh(true);
}

void CHealth::RefreshOnTimer() { Refresh(false); }

void CHealth::Refresh(bool rebuild) {
  if (rebuild) list_->DeleteAllItems();
  result_ = drive_ ? ReadHealth(*drive_) : HealthResult{};
  const HealthView view = HealthViewOf(result_);

  for (size_t i = 0; i < view.rows.size(); ++i) {
    const HealthRow& row = view.rows[i];
    const int r = static_cast<int>(i);
    if (rebuild) list_->InsertItem(r, IdAndName(row.cells[0]));
    // Without rebuild a row the list lacks is left out.
    for (int c = 1; c < kHealthColumnCount; ++c)
      list_->SetItemText(r, c, UiText(row.cells[c]));
    if (const auto format = RowFormatFor(row.status)) {
      list_->SetRowBkColor(r, format->bkColor);
      list_->SetRowStyle(r, format->flags);
    }
  }
  // Ten-digit raw values and the longest names need more than the widths given.
  for (int c = 0; c < kHealthColumnCount; ++c) {
    list_->resizeColumnToContents(c);
    list_->setColumnWidth(c, std::max(kHealthColumns[c].width, list_->columnWidth(c)));
  }
  if (view.healthColor) healthColor_ = *view.healthColor;
  ShowTexts(view.powerOnText, view.healthText);
}

void CHealth::ShowTexts(const std::string& powerOn, const std::string& health) {
  powerOn_->setText(UiText(powerOn));
  health_->setText(UiText(health));
  QPalette palette = health_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(healthColor_));
  health_->setPalette(palette);
}

void CHealth::AppendReport(std::string& report) const { report += TextReport(result_); }

void CHealth::RelayoutControls() {
  const int dx = resize.growX, dy = resize.growY;
  MoveByGrowth(list_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(powerOn_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(powerOnLabel_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(health_, dx, dy, GrowthMode::kFollowBottom, kGrowNone);
  MoveByGrowth(healthLabel_, dx, dy, GrowthMode::kFollowBottom, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
