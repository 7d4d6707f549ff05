#include "pages/info_page.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

#include "ui/dialog_layout.h"
#include "ui/translation.h"

namespace kvx {
namespace {

// Template 141, dialog units.
constexpr ControlRect kVolumeListRect{0, 0, 357, 78};
constexpr ControlRect kIdentityGroupRect{0, 80, 357, 60};   // 1089
constexpr ControlRect kFeatureGroupRect{0, 142, 357, 68};  // 1090 "支持特性"
constexpr int kFeatureColumns[] = {8, 95, 182, 269};
constexpr int kFeatureTop = 154;
constexpr int kFeatureStep = 13;
constexpr int kFeatureWidth = 84;
constexpr int kFeatureHeight = 10;

struct ValueField {
  const char* label;
  ControlRect labelRect;
  ControlRect valueRect;
  std::string InfoTexts::*text;
};
const ValueField kValueFields[] = {
    {QT_TRANSLATE_NOOP("kvx::CInfo", "固件版本："), {8, 90, 44, 8}, {52, 90, 104, 8}, &InfoTexts::firmware},    // 1091 / 1017
    {QT_TRANSLATE_NOOP("kvx::CInfo", "序列号："), {8, 102, 44, 8}, {52, 102, 104, 8}, &InfoTexts::serial},      // 1092 / 1003
    {QT_TRANSLATE_NOOP("kvx::CInfo", "容量："), {8, 114, 44, 8}, {52, 114, 104, 8}, &InfoTexts::capacity},      // 1093 / 1019
    {QT_TRANSLATE_NOOP("kvx::CInfo", "缓存："), {8, 126, 44, 8}, {52, 126, 104, 8}, &InfoTexts::buffer},        // 1094 / 1018
    {QT_TRANSLATE_NOOP("kvx::CInfo", "标准："), {172, 90, 30, 8}, {202, 90, 147, 8}, &InfoTexts::standard},     // 1095 / 1023
    {QT_TRANSLATE_NOOP("kvx::CInfo", "支持："), {172, 102, 30, 8}, {202, 102, 147, 8}, &InfoTexts::supported},  // 1096 / 1020
    {QT_TRANSLATE_NOOP("kvx::CInfo", "目前："), {172, 114, 30, 8}, {202, 114, 147, 8}, &InfoTexts::current},    // 1097 / 1021
    {QT_TRANSLATE_NOOP("kvx::CInfo", "链路："), {172, 126, 30, 8}, {202, 126, 147, 8}, &InfoTexts::link},
};

Qt::Alignment AlignmentOf(ColumnAlign align) {
  switch (align) {
    case ColumnAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlign::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlign::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::CheckState BoxState(FeatureFlag flag) {
  switch (flag) {
    case FeatureFlag::kSupported:
      return Qt::Checked;
    case FeatureFlag::kNotSupported:
      return Qt::Unchecked;
    case FeatureFlag::kUnknown:
      break;
  }
  return Qt::PartiallyChecked;
}

// A three-state box that shows a flag: a click or a key leaves it as it is.
class FeatureBox : public QCheckBox {
 public:
  FeatureBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setTristate(true);
    setCheckState(Qt::PartiallyChecked);
  }

 protected:
  void nextCheckState() override {}
};

}  // namespace

CInfo::CInfo(ShellState& shell, uint32_t resizeBit, QWidget* parent) : CDiskPage(shell, resizeBit, parent) {
  BuildVolumeList();

  groups_[0] = new QGroupBox(this);
  groups_[1] = new QGroupBox(tr("支持特性"), this);
  Place(groups_[0], kIdentityGroupRect);
  Place(groups_[1], kFeatureGroupRect);

  for (size_t i = 0; i < std::size(kValueFields); ++i) {
    const ValueField& f = kValueFields[i];
    auto* label = new QLabel(tr(f.label), this);
    values_[i] = MakeValueLabel(this);
    Place(label, f.labelRect);
    Place(values_[i], f.valueRect);
    followBottom_.push_back(label);
    followBottom_.push_back(values_[i]);
  }

  for (int i = 0; i < kInfoFeatureCount; ++i) {
    QCheckBox* box = new FeatureBox(UiText(kInfoFeatures[i].boxText), this);
    Place(box, {kFeatureColumns[i / 4], kFeatureTop + kFeatureStep * (i % 4), kFeatureWidth,
                kFeatureHeight});
    boxes_[i] = box;
    followBottom_.push_back(box);
  }
}

void CInfo::BuildVolumeList() {
  volumes_ = new QTreeWidget(this);
  volumes_->setObjectName(QStringLiteral("volumeList"));
  volumes_->setRootIsDecorated(false);
  volumes_->setItemsExpandable(false);
  volumes_->setUniformRowHeights(true);
  volumes_->setAllColumnsShowFocus(true);
  volumes_->setIconSize(QSize(16, 16));
  volumes_->setColumnCount(kVolumeColumnCount);
  QStringList headings;
  for (const VolumeColumn& c : kVolumeColumns) headings << UiText(c.heading);
  volumes_->setHeaderLabels(headings);
  volumes_->header()->setStretchLastSection(false);
  volumes_->header()->setSectionsMovable(false);
  for (int c = 0; c < kVolumeColumnCount; ++c) {
    volumes_->headerItem()->setTextAlignment(c, AlignmentOf(kVolumeColumns[c].align));
    volumes_->setColumnWidth(c, kVolumeColumns[c].width);
  }
  Place(volumes_, kVolumeListRect);

  // Mounted volumes show the drive picture, the others the same greyed.
  driveIcon_ = QFileIconProvider().icon(QAbstractFileIconProvider::Drive);
  if (driveIcon_.isNull()) driveIcon_ = QIcon(QStringLiteral(":/tabs/info.svg"));
  unmountedIcon_ = QIcon(driveIcon_.pixmap(volumes_->iconSize(), QIcon::Disabled));
}

void CInfo::HandDisk(DriveRecord* disk, AppSettings*) {
  SetDisk(disk);
  Refresh();
}

void CInfo::Refresh() {
  if (!drive_) return;
  result_ = InfoResultOf(*drive_, shell_.system);
  for (int i = 0; i < kInfoFeatureCount; ++i) boxes_[i]->setCheckState(BoxState(result_.features[i]));
  ShowVolumes();
  const InfoTexts texts = InfoTextsOf(result_, UiWording);
  for (size_t i = 0; i < std::size(kValueFields); ++i)
    values_[i]->setText(QString::fromStdString(texts.*kValueFields[i].text));
}

void CInfo::ShowVolumes() {
  volumes_->clear();
  for (const InfoVolume& v : result_.volumes) {
    const VolumeRowTexts row = VolumeRowOf(v);
    auto* item = new QTreeWidgetItem(volumes_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setIcon(0, v.mountPoint.empty() ? unmountedIcon_ : driveIcon_);
    for (int c = 0; c < kVolumeColumnCount; ++c) {
      item->setText(c, UiText(row[c]));
      item->setTextAlignment(c, AlignmentOf(kVolumeColumns[c].align));
    }
  }
  // A mount point is longer than the drive letter the widths were made for.
  for (int c = 0; c < kVolumeColumnCount; ++c) {
    volumes_->resizeColumnToContents(c);
    volumes_->setColumnWidth(c, std::max(kVolumeColumns[c].width, volumes_->columnWidth(c)));
  }
}

void CInfo::AppendReport(std::string& report) const { report = TextReport(result_); }

void CInfo::RelayoutControls() {
  const int dx = resize.growX, dy = resize.growY;
  MoveByGrowth(volumes_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QGroupBox* g : groups_) MoveByGrowth(g, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  for (QWidget* w : followBottom_) MoveByGrowth(w, dx, dy, GrowthMode::kFollowBottom, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
