#include "pages/disk_monitor_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <chrono>

#include "disk/drive_record.h"
#include "platform/disk_stats.h"
#include "ui/app_settings.h"
#include "ui/translation.h"
#include "ui/color_label.h"
#include "ui/dialog_layout.h"
#include "pages/rate_history_graph.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int kMonitorPeriodMs = 1000;

const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CMonitor", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CMonitor", "停止");

int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A group's captions above its three values.
struct GroupLayout {
  const char* caption;
  ControlRect group;
  int captionTops[3];
  int valueTops[3];
};

constexpr GroupLayout kGroups[] = {
    {QT_TRANSLATE_NOOP("kvx::CMonitor", "读取"), {279, 57, 74, 71}, {66, 84, 102}, {76, 94, 112}},
    {QT_TRANSLATE_NOOP("kvx::CMonitor", "写入"), {279, 136, 74, 71}, {145, 165, 185}, {155, 175, 195}},
};
const char* const kCaptions[] = {QT_TRANSLATE_NOOP("kvx::CMonitor", "速度："),
                                 QT_TRANSLATE_NOOP("kvx::CMonitor", "最高："),
                                 QT_TRANSLATE_NOOP("kvx::CMonitor", "输入/输出：")};

}  // namespace

CMonitor::CMonitor(ShellState& shell, uint32_t resizeBit, QWidget* parent, std::string procRoot,
                   std::string sysRoot)
    : CDiskPage(shell, resizeBit, parent),
      clock(MonotonicNs),
      sysRoot_(sysRoot),
      monitor_(std::move(procRoot), std::move(sysRoot), UiWording) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frame.
  chart_ = new CRateHistoryGraph(this);
  Place(chart_, {0, 10, 268, 199});
  start_ = new QPushButton(tr(kStartText), this);
  Place(start_, {293, 6, 50, 14});
  allDisks_ = new QCheckBox(tr("全部磁盘"), this);
  Place(allDisks_, {295, 36, 48, 10});
  rightColumn_ = {start_, allDisks_};

  for (const GroupLayout& layout : kGroups) {
    auto* group = new QGroupBox(tr(layout.caption), this);
    Place(group, layout.group);
    rightColumn_.push_back(group);
    for (int row = 0; row < 3; ++row) {
      auto* caption = new QLabel(tr(kCaptions[row]), this);
      Place(caption, {286, layout.captionTops[row], 59, 8});
      auto* value = new CColorLabel(this);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->SetBold(true);
      Place(value, {286, layout.valueTops[row], 59, 8});
      values_.push_back(value);
      rightColumn_.push_back(caption);
      rightColumn_.push_back(value);
    }
  }

  timer_.setInterval(kMonitorPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CMonitor::OnTimer);
  connect(start_, &QPushButton::clicked, this, &CMonitor::StartRun);
  // The new choice takes effect at the next reset.
  connect(allDisks_, &QCheckBox::clicked, this, [this](bool checked) {
    if (settings_) settings_->allDisks = checked ? 1 : 0;
  });
}

void CMonitor::HandDisk(DriveRecord* disk, AppSettings* settings) {
  disk_ = disk;
  settings_ = settings;
  Reset();
}

void CMonitor::CloseRun() {
  timer_.stop();
  running_ = false;
  start_->setText(tr(kStartText));
}

void CMonitor::StartRun() {
  if (!countersReady_) return;
  if (running_) {
    start_->setText(tr(kStartText));
    running_ = false;
    return;
  }
  running_ = true;
  Reset();
  if (!countersReady_) {
    running_ = false;
    return;
  }
  start_->setText(tr(kStopText));
}

void CMonitor::Reset() {
  if (!settings_) return;
  allDisks_->setChecked(settings_->allDisks == 1);
  timer_.start();
  const bool all = settings_->allDisks == 1;
  const std::string name = disk_ ? DiskStatsName(disk_->devicePath, sysRoot_) : std::string();
  countersReady_ = monitor_.Reset(name, all, clock());
  // A disk change while monitoring keeps the grid.
  monitor_.history().axisShown = running_ ? 1 : 0;
  chart_->SetSources(settings_, &monitor_.history());
  chart_->Redraw();
  PushTexts();
}

void CMonitor::OnTimer() {
  if (!running_ || !countersReady_) return;
  const SampleResult result = monitor_.Tick(clock());
  if (result != SampleResult::kSample && result != SampleResult::kGone) return;
  chart_->Redraw();
  PushTexts();
}

void CMonitor::PushTexts() {
  const MonitorTexts& t = monitor_.texts();
  const std::string* texts[] = {&t.readSpeed, &t.readPeak, &t.readIo,
                                &t.writeSpeed, &t.writePeak, &t.writeIo};
  for (size_t i = 0; i < values_.size(); ++i)
    values_[i]->SetText(QString::fromStdString(*texts[i]));
}

void CMonitor::RelayoutControls() {
  chart_->DiscardPicture();
  MoveByGrowth(chart_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  chart_->Redraw();
  TakeGrowth();
}

}  // namespace kvx
