#include "pages/erase_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSvgRenderer>
#include <QTreeWidget>

#include <algorithm>

#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/erase_pattern.h"
#include "pages/block_map.h"
#include "pages/write_warning_dialog.h"
#include "ui/app_settings.h"
#include "ui/translation.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "ui/report_list.h"

namespace kvx {

namespace {

// Template 163, dialog units.
constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr ControlRect kMapRect{0, 0, 274, 174};           // 1008
constexpr ControlRect kLogRect{0, 176, 275, 33};          // 1017
constexpr ControlRect kStartRect{293, 6, 50, 14};         // 1005
constexpr ControlRect kMethodRect{281, 25, 74, 127};      // 1126, with its drop-down
// On the pass group's frame, under the method list, like a caption.
constexpr ControlRect kVerifyRect{285, 37, 30, 9};
constexpr ControlRect kFastRect{318, 37, 33, 9};
constexpr ControlRect kPassGroupRect{281, 40, 74, 79};    // 1090
constexpr ControlRect kPassLabelRect{287, 46, 38, 8};     // 1167
constexpr ControlRect kPassValueRect{327, 46, 24, 8};     // 1127
constexpr ControlRect kTrackbarRect{285, 58, 66, 20};     // 1128
constexpr ControlRect kFirstPassRect{285, 82, 12, 8};     // 1129
constexpr ControlRect kLastPassRect{338, 81, 13, 8};      // 1130
constexpr ControlRect kPassBarRect{285, 104, 66, 9};      // 1131
constexpr ControlRect kFiguresGroupRect{281, 118, 74, 91};  // 1089
constexpr ControlRect kRunBarRect{285, 195, 66, 9};       // 1132
// The values end at the groups' inner right edge.
constexpr int kValueRight = 351;
constexpr int kTextHeight = 8;

struct Figure {
  const char* label;
  int labelLeft, labelTop;
  int valueLeft, valueTop;
  std::string EraseTexts::*text;
};
// The six bold values: speed 1047, position 1048, errors 1049, elapsed
// 1133, pass progress 1134, run progress 1135, with their labels.
const Figure kFigures[] = {
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "速度："), 285, 128, 309, 128, &EraseTexts::speed},
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "位置："), 285, 142, 318, 142, &EraseTexts::position},
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "错误："), 285, 156, 327, 156, &EraseTexts::errors},
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "过去："), 285, 170, 328, 170, &EraseTexts::elapsed},
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "进度："), 285, 92, 327, 92, &EraseTexts::passProgress},
    {QT_TRANSLATE_NOOP("kvx::CDestroyer", "进度："), 285, 185, 327, 185, &EraseTexts::runProgress},
};

constexpr int kTimeColumnWidth = 70;
constexpr int kMessageColumnWidth = 320;
constexpr int kLogIconPixels = 12;
const char* const kLogIconFiles[] = {":/icons/info.svg", ":/icons/warning.svg", ":/icons/error.svg"};

const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CDestroyer", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CDestroyer", "停止");
const char* const kEmptyDiskText = QT_TRANSLATE_NOOP("kvx::CDestroyer", "磁盘为空，无法删除！");
const char* const kNotStartedText = QT_TRANSLATE_NOOP("kvx::CDestroyer", "无法分配删除缓冲区，删除未开始！");

// The log icon of that index; the one past the pictures is empty, so
// that its row's text still lines up with the others.
QIcon LogIcon(size_t index) {
  QPixmap pixmap(kLogIconPixels, kLogIconPixels);
  pixmap.fill(Qt::transparent);
  if (index < std::size(kLogIconFiles)) {
    QSvgRenderer renderer(QString::fromUtf8(kLogIconFiles[index]));
    QPainter painter(&pixmap);
    renderer.render(&painter);
  }
  return QIcon(pixmap);
}

}  // namespace

CDestroyer::CDestroyer(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frames.
  map_ = new CBlockMap(this);
  Place(map_, kMapRect);

  log_ = MakeReportList(this, {kTimeColumnWidth, kMessageColumnWidth});
  log_->setIconSize(QSize(kLogIconPixels, kLogIconPixels));
  Place(log_, kLogRect);
  for (size_t k = 0; k < logIcons_.size(); ++k) logIcons_[k] = LogIcon(k);
  // The 70 pixels were meant for a narrower font: the time column is as
  // wide as a time beside an icon needs, if that is more.
  auto* probe = new QTreeWidgetItem(log_, {QStringLiteral("[00:00:00]")});
  probe->setIcon(0, logIcons_[kLogInformation]);
  log_->resizeColumnToContents(0);
  log_->setColumnWidth(0, std::max(log_->columnWidth(0), kTimeColumnWidth));
  delete probe;

  start_ = new QPushButton(tr(kStartText), this);
  start_->setEnabled(false);
  Place(start_, kStartRect);
  method_ = new QComboBox(this);
  for (const EraseMethodRow& row : kEraseMethods) method_->addItem(UiText(row.name));
  Place(method_, kMethodRect);
  // A drop-down list's closed height is one line.
  method_->resize(method_->width(), method_->sizeHint().height());
  auto* passGroup = new QGroupBox(this);
  Place(passGroup, kPassGroupRect);
  verify_ = new QCheckBox(tr("校验"), this);
  verify_->setAutoFillBackground(true);
  Place(verify_, kVerifyRect);
  fast_ = new QCheckBox(tr("大块"), this);
  fast_->setToolTip(tr("每次写入 1 MB，4 个同时进行"));
  fast_->setAutoFillBackground(true);
  Place(fast_, kFastRect);
  auto* passLabel = new QLabel(tr("通过："), this);
  Place(passLabel, kPassLabelRect);
  passValue_ = new QLabel(this);
  Place(passValue_, kPassValueRect);
  trackbar_ = new QSlider(Qt::Horizontal, this);
  trackbar_->setTickPosition(QSlider::TicksBelow);
  trackbar_->setTickInterval(1);
  trackbar_->setPageStep(1);
  Place(trackbar_, kTrackbarRect);
  auto* firstPassLabel = new QLabel(QStringLiteral("1"), this);
  Place(firstPassLabel, kFirstPassRect);
  lastPassLabel_ = new QLabel(this);
  Place(lastPassLabel_, kLastPassRect);
  passBar_ = new QProgressBar(this);
  passBar_->setTextVisible(false);
  Place(passBar_, kPassBarRect);
  auto* figuresGroup = new QGroupBox(this);
  Place(figuresGroup, kFiguresGroupRect);
  runBar_ = new QProgressBar(this);
  runBar_->setTextVisible(false);
  Place(runBar_, kRunBarRect);
  rightColumn_ = {start_,   method_,        passGroup,      verify_, fast_, passLabel, passValue_,
                  trackbar_, firstPassLabel, lastPassLabel_, passBar_, figuresGroup, runBar_};

  for (size_t k = 0; k < std::size(kFigures); ++k) {
    const Figure& f = kFigures[k];
    auto* label = new QLabel(tr(f.label), this);
    Place(label, {f.labelLeft, f.labelTop, f.valueLeft - f.labelLeft, kTextHeight});
    auto* value = MakeValueLabel(this);
    Place(value, {f.valueLeft, f.valueTop, kValueRight - f.valueLeft, kTextHeight});
    values_[k] = value;
    rightColumn_.push_back(label);
    rightColumn_.push_back(value);
  }

  connect(start_, &QPushButton::clicked, this, &CDestroyer::StartRun);
  connect(method_, &QComboBox::currentIndexChanged, this, &CDestroyer::ChooseMethod);
  connect(trackbar_, &QSlider::valueChanged, this, &CDestroyer::ChoosePass);
  connect(verify_, &QCheckBox::toggled, this, [this](bool on) {
    if (settings_) settings_->eraseVerify = on ? 1 : 0;
  });
  PushTexts();
  ChooseMethod(0);
}

CDestroyer::~CDestroyer() { CloseRun(); }

// The run's writing handle lives in its worker and is closed with it.
void CDestroyer::CloseRun() { host_.Close(); }

void CDestroyer::HandDisk(DriveRecord* disk, AppSettings* settings) {
  disk_ = disk;
  settings_ = settings;
  if (settings_ && !host_.running()) verify_->setChecked(settings_->eraseVerify != 0);
  start_->setEnabled(true);
}

void CDestroyer::AppendReport(std::string& report) const {
  // Before any run the report names the disk the page shows.
  if (result_.started == EraseWallTime{}) {
    EraseResult none;
    none.model = disk_ ? disk_->model : std::string();
    report += TextReport(none);
    return;
  }
  report += TextReport(result_);
}

void CDestroyer::StartRun() {
  if (host_.running()) {
    // Not StopRun: the page shows the run until its worker has answered,
    // since until then it may still write.
    host_.RequestStop();
    return;
  }
  if (!disk_ || host_.state() == RunState::kClosed) return;
  // The last run's worker may not have left yet; it must be gone before
  // the disk is opened for writing again.
  host_.WaitForStoppedWorkers();
  if (disk_->sectorCount == 0 || disk_->bytesPerSector == 0) {
    ShowError(this, tr(kEmptyDiskText));
    return;
  }

  std::shared_ptr<DiskHandle> writingHandle;
  {
    CWriteWarningDialog dialog(disk_, shell_.system, this);
    if (dialog.exec() != QDialog::Accepted) return;
    writingHandle = dialog.TakeWritingHandle();
  }
  if (!writingHandle) return;

  // The record's own handle is read-only; the run writes through the
  // exclusive handle of its own copy, which only the worker holds.
  EraseRequest run = request_;
  run.drive = *disk_;
  run.drive.handle = std::move(writingHandle);
  run.verify = verify_->isChecked();
  run.fast = fast_->isChecked();
  if (!host_.BeginRun(RunGuard::kLockWithPowerScheme, powerSchemeSwitched_,
                      shell_.exclusiveStarts.controls())) {
    return;
  }
  start_->setEnabled(true);
  ResetCells(BlockPartition(disk_->sectorCount).blockCount);
  texts_ = EraseTexts{};
  PushTexts();
  passBar_->setValue(0);
  runBar_->setValue(0);
  runRows_ = 0;
  host_.Run<EraseResult, EraseResult>(
      [run = std::move(run)](RunFeed<EraseResult>& feed) { return RunErase(run, feed); },
      [this](EraseResult snapshot) { Draw(snapshot); },
      [this](RunOutcome<EraseResult> outcome) { OnEnd(std::move(outcome)); });
}

void CDestroyer::RelayoutControls() {
  const int dx = resize.growX, dy = resize.growY;
  MoveByGrowth(map_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(log_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, dx, dy, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CDestroyer::ChooseMethod(int index) {
  if (index < 0 || index >= kEraseMethodCount) return;
  request_.method = index;
  const int32_t lastPass = ErasePasses(index);
  {
    const QSignalBlocker quiet(trackbar_);
    trackbar_->setRange(1, lastPass);
    trackbar_->setValue(1);
  }
  trackbar_->setEnabled(lastPass > 1);
  request_.firstPass = 1;
  lastPassLabel_->setText(QString::number(lastPass));
  passValue_->setText(UiText(PassText(1, lastPass)));
}

void CDestroyer::ChoosePass(int pass) {
  request_.firstPass = pass;
  passValue_->setText(UiText(PassText(pass, ErasePasses(request_.method))));
}

void CDestroyer::ShowRunning(bool running) {
  start_->setText(running ? tr(kStopText) : tr(kStartText));
  // Locks (or frees) the method list, the trackbar and the verify and fast boxes.
  method_->setEnabled(!running);
  verify_->setEnabled(!running);
  fast_->setEnabled(!running);
  trackbar_->setEnabled(!running && ErasePasses(request_.method) > 1);
}

void CDestroyer::Draw(const EraseResult& result) {
  result_ = result;
  const auto blockCount = static_cast<int32_t>(result.blocks.size());
  for (int32_t k = 0; k < blockCount; ++k) {
    const int32_t state = result.blocks[static_cast<size_t>(k)];
    if (map_->cell(k) != state) map_->SetCell(k, state);
  }
  {
    const int32_t pass = CurrentPass(result);
    const QSignalBlocker quiet(trackbar_);
    trackbar_->setValue(pass);
    passValue_->setText(UiText(PassText(pass, result.lastPass)));
  }
  const std::vector<EraseLogRow> rows = EraseLogRows(result, UiWording);
  for (size_t k = runRows_; k < rows.size(); ++k) AddLogRow(rows[k]);
  runRows_ = rows.size();
  texts_ = EraseTextsOf(result);
  PushTexts();
  passBar_->setValue(static_cast<int>(PassProgressOf(result)));
  runBar_->setValue(static_cast<int>(RunProgressOf(result)));
}

void CDestroyer::OnEnd(RunOutcome<EraseResult> outcome) {
  Draw(outcome.result);
  switch (outcome.end) {
    case RunEnd::kDiskGone:
      ShowError(this, UiText(kEraseDiskGoneMessage));
      break;
    case RunEnd::kWriteRefused:
      ShowError(this, UiText(kEraseDiskInUseMessage));
      break;
    case RunEnd::kFailed:
      // A run that wrote every pass failed only by its failed blocks,
      // which the map and the log show.
      if (!result_.finished) ShowError(this, tr(kNotStartedText));
      break;
    case RunEnd::kCompleted:
      KeepCompletedRun(host_.startedAt());
      break;
    case RunEnd::kStopped:
      break;
  }
}

void CDestroyer::ResetCells(int32_t blockCount) {
  for (int k = 0; k < kMapCells; ++k) map_->SetCell(k, k < blockCount ? kBlockPending : kBlockOutside);
}

void CDestroyer::AddLogRow(const EraseLogRow& row) {
  rows_.push_back(row);
  auto* item = new QTreeWidgetItem(
      log_, {QString::fromStdString(row.time), QString::fromStdString(row.message)});
  if (row.icon >= 0 && row.icon < static_cast<int>(logIcons_.size()))
    item->setIcon(0, logIcons_[row.icon]);
  log_->scrollToItem(item);
}

void CDestroyer::PushTexts() {
  for (size_t k = 0; k < std::size(kFigures); ++k)
    values_[k]->setText(UiText(texts_.*kFigures[k].text));
}

}  // namespace kvx
