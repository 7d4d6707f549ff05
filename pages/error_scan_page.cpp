#include "pages/error_scan_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/error_scan_engine.h"
#include "jobs/run_lock_refusal.h"
#include "pages/block_map.h"
#include "pages/legend_box.h"
#include "ui/dialog_layout.h"
#include "ui/translation.h"
#include "ui/message_box.h"
#include "ui/report_list.h"

namespace kvx {

namespace {

// Template 143, dialog units.
constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr ControlRect kMapRect{0, 0, 274, 174};            // 1008
constexpr ControlRect kListRect{0, 176, 275, 33};          // 1006
constexpr ControlRect kStartRect{293, 6, 50, 14};          // 1005
constexpr ControlRect kQuickRect{291, 24, 52, 10};         // 1058
// On the legend group's frame, right of its caption.
constexpr ControlRect kFastRect{306, 34, 40, 9};
constexpr ControlRect kLegendGroupRect{281, 35, 74, 57};   // 1090
constexpr ControlRect kFiguresGroupRect{281, 91, 74, 118}; // 1089
constexpr ControlRect kLegendRects[] = {
    {291, 46, 52, 8},  // 1049 block size
    {291, 62, 52, 8},  // 1050 good
    {291, 78, 52, 8},  // 1051 damaged
};
// The template places the labels and values; their size is ours, the
// figures group's inner width.
constexpr int kFigureLeft = 291;
constexpr int kFigureWidth = 56;

struct Figure {
  const char* label;
  int labelTop;
  int valueTop;
  std::string ErrorScanTexts::*text;
};
// In the template's order: damaged share, speed, position, elapsed time.
const Figure kFigures[] = {
    {QT_TRANSLATE_NOOP("kvx::CErrorScan", "损坏的块"), 102, 114, &ErrorScanTexts::damagedShare},  // 1100 / 1053
    {QT_TRANSLATE_NOOP("kvx::CErrorScan", "扫描速度"), 129, 141, &ErrorScanTexts::speed},         // 1101 / 1047
    {QT_TRANSLATE_NOOP("kvx::CErrorScan", "位置"), 156, 168, &ErrorScanTexts::position},          // 1102 / 1048
    {QT_TRANSLATE_NOOP("kvx::CErrorScan", "已过去的时间"), 183, 195, &ErrorScanTexts::elapsed},   // 1103 / 1052
};

constexpr int kNumberColumnWidth = 60;
constexpr int kPositionColumnWidth = 200;

const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CErrorScan", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CErrorScan", "停止");
const char* const kNotStartedText = QT_TRANSLATE_NOOP("kvx::CErrorScan", "无法分配扫描缓冲区，扫描未开始！");
const char* const kDiskGoneText = QT_TRANSLATE_NOOP("kvx::CErrorScan", "磁盘已不可访问（已移除或断开），扫描中止。");

int32_t CellState(ScanBlockState state) {
  switch (state) {
    case ScanBlockState::kGood: return kBlockGood;
    case ScanBlockState::kDamaged: return kBlockDamaged;
    case ScanBlockState::kPending: break;
  }
  return kBlockPending;
}

}  // namespace

CErrorScan::CErrorScan(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent),
      host_(this, [this](bool running) { start_->setText(running ? tr(kStopText) : tr(kStartText)); }) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frames.
  map_ = new CBlockMap(this);
  Place(map_, kMapRect);

  list_ = MakeReportList(this, {kNumberColumnWidth, kPositionColumnWidth});
  Place(list_, kListRect);

  start_ = new QPushButton(tr(kStartText), this);
  start_->setEnabled(false);
  Place(start_, kStartRect);
  quick_ = new QCheckBox(tr("快速扫描"), this);
  Place(quick_, kQuickRect);
  auto* legendGroup = new QGroupBox(tr("图例"), this);
  Place(legendGroup, kLegendGroupRect);
  fast_ = new QCheckBox(tr("大块"), this);
  fast_->setToolTip(tr("每次读取 1 MB，4 个同时进行（快速扫描时不用）"));
  fast_->setAutoFillBackground(true);
  Place(fast_, kFastRect);
  rightColumn_ = {start_, quick_, legendGroup, fast_};
  for (size_t k = 0; k < legend_.size(); ++k) {
    legend_[k] = new CLegendBox(this);
    Place(legend_[k], kLegendRects[k]);
    rightColumn_.push_back(legend_[k]);
  }
  auto* figuresGroup = new QGroupBox(this);
  Place(figuresGroup, kFiguresGroupRect);
  rightColumn_.push_back(figuresGroup);

  for (size_t k = 0; k < std::size(kFigures); ++k) {
    const Figure& f = kFigures[k];
    auto* label = new QLabel(tr(f.label), this);
    Place(label, {kFigureLeft, f.labelTop, kFigureWidth, 8});
    auto* value = MakeValueLabel(this);
    Place(value, {kFigureLeft, f.valueTop, kFigureWidth, 10});
    values_[k] = value;
    rightColumn_.push_back(label);
    rightColumn_.push_back(value);
  }

  host_.SetOnWorkersGone([this] { readLock_.reset(); });
  connect(start_, &QPushButton::clicked, this, &CErrorScan::StartRun);
  // The map and the legend wait for the disk's hand-over.
  PushTexts();
}

CErrorScan::~CErrorScan() { CloseRun(); }

void CErrorScan::CloseRun() { host_.Close(); }

void CErrorScan::HandDisk(DriveRecord* disk, AppSettings*) {
  // A stopped worker still reading the last disk must be gone before its
  // record changes.
  host_.WaitForStoppedWorkers();
  disk_ = disk;
  Reset();
  start_->setEnabled(true);
}

void CErrorScan::AppendReport(std::string& report) const { report += TextReport(result_); }

void CErrorScan::StartRun() {
  if (host_.running()) {
    host_.StopRun();
    if (shell_.testDone) shell_.testDone();
    return;
  }
  // The last run's worker may not have answered its stop yet; it must be
  // gone, and its run lock given back, before the next run takes one.
  host_.WaitForStoppedWorkers();

  // No disk, an empty one or one that is not open is refused before
  // anything runs, so that no map of failed reads is ever made up.
  std::string refusal = ErrorScanRefusal(disk_, UiWording);
  if (refusal.empty()) refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_, UiWording);
  if (!refusal.empty()) {
    Reset();
    runFailed_ = true;
    ShowError(this, QString::fromStdString(refusal));
    if (shell_.testDone) shell_.testDone();
    return;
  }

  runFailed_ = false;
  Reset();
  if (!host_.BeginRun(RunGuard::kLockWithPowerScheme, powerSchemeSwitched_,
                      shell_.exclusiveStarts.controls()))
    return;
  start_->setEnabled(true);
  const ScanRequest request{disk_, quick_->isChecked(), fast_->isChecked()};
  host_.Run<ScanResult, ScanResult>(
      [request](RunFeed<ScanResult>& feed) { return RunErrorScan(request, feed); },
      [this](ScanResult snapshot) { Show(std::move(snapshot)); },
      [this](RunOutcome<ScanResult> outcome) { OnEnd(std::move(outcome)); });
}

void CErrorScan::RelayoutControls() {
  const int dx = resize.growX, dy = resize.growY;
  MoveByGrowth(map_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(list_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, dx, dy, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CErrorScan::Reset() {
  update();
  list_->clear();
  result_ = PlannedScan(disk_, quick_->isChecked());
  texts_ = ScanTexts(result_, UiWording);
  PushTexts();

  const BlockLayout layout = BlockPartition(disk_ ? disk_->sectorCount : 0);
  // Only the cells that change are painted again.
  for (int k = 0; k < kMapCells; ++k) {
    const int32_t state = k < layout.blockCount ? kBlockPending : kBlockOutside;
    if (map_->cell(k) != state) map_->SetCell(k, state);
  }

  // The legend's squares wear the map's colours: grey, green, red.
  legend_[0]->SetColor(BlockStateColor(kBlockPending));
  legend_[0]->SetCaption(
      UiText(BlockSizeCaption(layout.nominalSectors, SectorSize())));
  legend_[1]->SetColor(BlockStateColor(kBlockGood));
  legend_[1]->SetCaption(tr("好"));
  legend_[2]->SetColor(BlockStateColor(kBlockDamaged));
  legend_[2]->SetCaption(tr("损坏"));
}

void CErrorScan::Show(ScanResult result) {
  result_ = std::move(result);
  // A snapshot carries every block; only the cells that changed are painted.
  const int cells = std::min(result_.blocksTotal(), kMapCells);
  for (int k = 0; k < cells; ++k) {
    const int32_t state = CellState(result_.blocks[static_cast<size_t>(k)].state);
    if (map_->cell(k) != state) map_->SetCell(k, state);
  }
  QTreeWidgetItem* added = nullptr;
  for (size_t r = static_cast<size_t>(list_->topLevelItemCount()); r < result_.failedReads.size();
       ++r) {
    const FailedReadRow row = FailedReadRowAt(result_, r, UiWording);
    added = new QTreeWidgetItem(
        list_, {QString::fromStdString(row.number), QString::fromStdString(row.position)});
  }
  if (added) list_->scrollToItem(added);
  texts_ = ScanTexts(result_, UiWording);
  PushTexts();
}

void CErrorScan::OnEnd(RunOutcome<ScanResult> outcome) {
  Show(std::move(outcome.result));
  // The click that stopped the run ended it for the main window.
  if (outcome.end == RunEnd::kStopped) return;
  if (outcome.end != RunEnd::kCompleted) {
    runFailed_ = true;
    ShowError(this, outcome.end == RunEnd::kDiskGone ? tr(kDiskGoneText) : tr(kNotStartedText));
  }
  if (outcome.end == RunEnd::kCompleted) KeepCompletedRun(host_.startedAt());
  if (shell_.testDone) shell_.testDone();
}

void CErrorScan::PushTexts() {
  for (size_t k = 0; k < std::size(kFigures); ++k)
    values_[k]->setText(UiText(texts_.*kFigures[k].text));
}

uint32_t CErrorScan::SectorSize() const { return disk_ ? disk_->bytesPerSector : 0; }

}  // namespace kvx
