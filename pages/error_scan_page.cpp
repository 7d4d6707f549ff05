#include "pages/error_scan_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/run_lock_refusal.h"
#include "pages/block_map.h"
#include "pages/legend_box.h"
#include "ui/dialog_layout.h"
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
    {"损坏的块", 102, 114, &ErrorScanTexts::damagedShare},  // 1100 / 1053
    {"扫描速度", 129, 141, &ErrorScanTexts::speed},         // 1101 / 1047
    {"位置", 156, 168, &ErrorScanTexts::position},          // 1102 / 1048
    {"已过去的时间", 183, 195, &ErrorScanTexts::elapsed},   // 1103 / 1052
};

constexpr int kNumberColumnWidth = 60;
constexpr int kPositionColumnWidth = 200;

const QString kStartText = QStringLiteral("开始");
const QString kStopText = QStringLiteral("停止");
const QString kNotStartedText = QStringLiteral("无法分配扫描缓冲区，扫描未开始！");
const QString kDiskGoneText = QStringLiteral("磁盘已不可访问（已移除或断开），扫描中止。");

}  // namespace

CErrorScan::CErrorScan(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frames.
  map_ = new CBlockMap(this);
  Place(map_, kMapRect);

  list_ = MakeReportList(this, {kNumberColumnWidth, kPositionColumnWidth});
  Place(list_, kListRect);

  start_ = new QPushButton(kStartText, this);
  start_->setEnabled(false);
  Place(start_, kStartRect);
  quick_ = new QCheckBox(QStringLiteral("快速扫描"), this);
  Place(quick_, kQuickRect);
  auto* legendGroup = new QGroupBox(QStringLiteral("图例"), this);
  Place(legendGroup, kLegendGroupRect);
  rightColumn_ = {start_, quick_, legendGroup};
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
    auto* label = new QLabel(QString::fromUtf8(f.label), this);
    Place(label, {kFigureLeft, f.labelTop, kFigureWidth, 8});
    auto* value = MakeValueLabel(this);
    Place(value, {kFigureLeft, f.valueTop, kFigureWidth, 10});
    values_[k] = value;
    rightColumn_.push_back(label);
    rightColumn_.push_back(value);
  }

  // The worker waits until the page has handled each report, as the page
  // reads the record only then.
  job_.progress = host_.Bridge([this](int code, int detail) { OnProgress(code, detail); });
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

void CErrorScan::AppendReport(std::string& report) {
  report += ErrorScanReport(disk_ ? disk_->model : std::string(), texts_, rows_);
}

void CErrorScan::StartRun() {
  if (host_.running()) {
    host_.RequestStop();
    EndRun();
    return;
  }
  // The last run's worker may not have answered its stop yet; it must be
  // gone before the record is reset.
  host_.WaitForStoppedWorkers();

  // No disk, an empty one or one that is not open is refused before
  // anything runs, so that no map of failed reads is ever made up.
  std::string refusal = ErrorScanRefusal(disk_);
  if (refusal.empty()) refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_);
  if (!refusal.empty()) {
    Reset();
    runFailed_ = true;
    ShowError(this, QString::fromStdString(refusal));
    if (shell_.testDone) shell_.testDone();
    return;
  }

  runFailed_ = false;
  start_->setText(kStopText);
  Reset();
  host_.Begin(RunGuard::kLockWithPowerScheme, job_.powerSchemeSwitched,
              shell_.exclusiveStarts.controls());
  start_->setEnabled(true);
  job_.quick = quick_->isChecked();
  job_.state = kStateRunning;
  host_.StartWorker([this] { ErrorScanWorker(&job_); });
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
  texts_ = ErrorScanTexts{};
  job_.state = kStateIdle;
  job_.drive = disk_;
  job_.damagedCount = 0;
  job_.position = 0;
  job_.speedKBps = 0;
  startTick_ = std::chrono::steady_clock::now();
  list_->clear();
  rows_.clear();
  PushTexts();

  const BlockLayout layout = BlockPartition(disk_ ? disk_->sectorCount : 0);
  job_.blockCount = layout.blockCount;
  // Only the cells that change are painted again.
  for (int k = 0; k < kMapCells; ++k) {
    const int32_t state = k < layout.blockCount ? kBlockPending : kBlockOutside;
    if (map_->cell(k) != state) map_->SetCell(k, state);
  }

  // The legend's squares wear the map's colours: grey, green, red.
  legend_[0]->SetColor(BlockStateColor(kBlockPending));
  legend_[0]->SetCaption(
      QString::fromStdString(BlockSizeCaption(layout.nominalSectors, SectorSize())));
  legend_[1]->SetColor(BlockStateColor(kBlockGood));
  legend_[1]->SetCaption(QStringLiteral("好"));
  legend_[2]->SetColor(BlockStateColor(kBlockDamaged));
  legend_[2]->SetCaption(QStringLiteral("损坏"));
}

void CErrorScan::EndRun() {
  start_->setText(kStartText);
  host_.End();
  if (shell_.testDone) shell_.testDone();
}

void CErrorScan::OnProgress(int code, int detail) {
  const int state = job_.state.load();
  switch (state) {
    case kStateRunning:
      if (code == kScanReadFailed)
        AddFailedRead();
      else
        ShowBlock(code, detail);
      break;
    case kStateCompleted:
      EndRun();
      break;
    case kStateFailed:
    case kStateDiskGone:
      runFailed_ = true;
      ShowError(this, state == kStateDiskGone ? kDiskGoneText : kNotStartedText);
      EndRun();
      break;
    default:
      // A stop: the page ended the run when it was clicked.
      break;
  }
  PushTexts();
}

void CErrorScan::AddFailedRead() {
  rows_.push_back({std::to_string(rows_.size() + 1), FailedReadText(job_.position, SectorSize())});
  auto* item = new QTreeWidgetItem(
      list_, {QString::fromStdString(rows_.back().number),
              QString::fromStdString(rows_.back().position)});
  list_->scrollToItem(item);
}

void CErrorScan::ShowBlock(int block, int damaged) {
  map_->SetCell(block, damaged ? kBlockDamaged : kBlockGood);
  const auto elapsed = std::chrono::steady_clock::now() - startTick_;
  texts_.elapsed = ElapsedText(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
  texts_.speed = ScanSpeedText(job_.speedKBps, job_.quick);
  texts_.position = ScanPositionText(job_.position, SectorSize());
  texts_.damagedShare = DamagedShareText(job_.damagedCount, job_.blockCount);
}

void CErrorScan::PushTexts() {
  for (size_t k = 0; k < std::size(kFigures); ++k)
    values_[k]->setText(QString::fromStdString(texts_.*kFigures[k].text));
}

uint32_t CErrorScan::SectorSize() const { return disk_ ? disk_->bytesPerSector : 0; }

}  // namespace kvx
