#include "pages/benchmark_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ui/color_label.h"
#include "ui/translation.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/run_lock_refusal.h"
#include "pages/speed_graph.h"
#include "pages/write_warning_dialog.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr ColorRef kRateTextColor = Rgb(0, 192, 255);
constexpr ColorRef kAccessTextColor = Rgb(255, 255, 0);
constexpr ColorRef kOtherTextColor = Rgb(255, 255, 255);
constexpr ColorRef kLabelBackground = Rgb(0, 0, 0);

const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CBenchmark", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CBenchmark", "停止");
const char* const kReadErrorText = QT_TRANSLATE_NOOP("kvx::CBenchmark", "读取错误！ \n测试中止。");
const char* const kDiskGoneText = QT_TRANSLATE_NOOP("kvx::CBenchmark", "磁盘已不可访问（已移除或断开），测试中止。");
const char* const kDiskInUseText = QT_TRANSLATE_NOOP("kvx::CBenchmark", "磁盘正在使用中，测试中止。未写入任何数据。");

// The message of a run that ended in failure.
QString FailureText(RunEnd end) {
  if (end == RunEnd::kDiskGone) return CBenchmark::tr(kDiskGoneText);
  return end == RunEnd::kWriteRefused ? CBenchmark::tr(kDiskInUseText) : CBenchmark::tr(kReadErrorText);
}

}  // namespace

CBenchmark::CBenchmark(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frame.
  chart_ = new CSpeedGraph(this);
  Place(chart_, {2, 10, 275, 192});
  start_ = new QPushButton(tr(kStartText), this);
  start_->setEnabled(false);
  Place(start_, {293, 6, 50, 14});
  read_ = new QRadioButton(tr("读取"), this);
  Place(read_, {293, 24, 33, 10});
  write_ = new QRadioButton(tr("写入"), this);
  Place(write_, {293, 34, 33, 10});
  auto* group = new QGroupBox(tr("传输速率"), this);
  Place(group, {281, 47, 74, 83});
  rightColumn_ = {start_, read_, write_, group};

  auto addText = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(tr(text), this);
    Place(label, rect);
    rightColumn_.push_back(label);
  };
  auto addResult = [this](ColorRef color, const ControlRect& rect) {
    auto* label = new CColorLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->SetTextColor(color);
    label->SetBackgroundColor(kLabelBackground);
    label->SetBold(true);
    Place(label, rect);
    rightColumn_.push_back(label);
    return label;
  };
  addText(QT_TR_NOOP("最低"), {286, 58, 28, 8});
  minimumLabel_ = addResult(kRateTextColor, {286, 69, 62, 10});
  addText(QT_TR_NOOP("最高"), {286, 80, 30, 8});
  maximumLabel_ = addResult(kRateTextColor, {286, 91, 62, 10});
  addText(QT_TR_NOOP("平均："), {286, 102, 30, 8});
  averageLabel_ = addResult(kRateTextColor, {286, 113, 62, 10});
  addText(QT_TR_NOOP("存取时间："), {286, 135, 41, 8});
  accessTimeLabel_ = addResult(kAccessTextColor, {286, 146, 62, 10});
  addText(QT_TR_NOOP("突发传输速率"), {286, 161, 52, 8});
  burstRateLabel_ = addResult(kOtherTextColor, {286, 172, 62, 10});
  addText(QT_TR_NOOP("CPU 占用率"), {286, 187, 42, 8});
  cpuUsageLabel_ = addResult(kOtherTextColor, {286, 198, 62, 10});

  read_->setChecked(true);
  // The run's copy of the disk (the writing handle of a write run) goes
  // with its worker; its run lock once no worker reads.
  host_.SetOnWorkersGone([this] { readLock_.reset(); });

  connect(start_, &QPushButton::clicked, this, &CBenchmark::StartRun);
  connect(read_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeRead); });
  connect(write_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeWrite); });
}

CBenchmark::~CBenchmark() { CloseRun(); }

void CBenchmark::CloseRun() { host_.Close(); }

void CBenchmark::SetDisk(DriveRecord* disk) {
  disk_ = disk;
  result_.model = disk ? disk->model : std::string();
}

void CBenchmark::HandDisk(DriveRecord* disk, AppSettings* settings) {
  SetSettings(settings);
  SetDisk(disk);
  start_->setEnabled(true);
}

void CBenchmark::AppendReport(std::string& report) const { report += TextReport(result_); }

void CBenchmark::StartRun() {
  if (host_.running()) {
    stopAsked_ = true;
    host_.StopRun();
    if (shell_.testDone) shell_.testDone();
    return;
  }
  if (!disk_ || !settings_) return;
  // The last run's worker may not have answered its stop yet; it must be
  // gone before the results are reset and its writing handle closed.
  host_.WaitForStoppedWorkers();

  // A disk too small to measure fails before anything runs (or is written).
  std::string refusal = BenchmarkRefusal(*disk_, settings_->blockSize, UiWording);
  if (refusal.empty() && mode_ == kModeRead)
    refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_, UiWording);
  if (!refusal.empty()) {
    ResetResults();
    runFailed_ = true;
    ShowError(this, QString::fromStdString(refusal));
    if (shell_.testDone) shell_.testDone();
    return;
  }

  BenchmarkRequest request;
  // The record's own handle is read-only; a write run writes through the
  // exclusive handle of its own copy.
  request.disk = *disk_;
  if (mode_ != kModeRead) {
    CWriteWarningDialog dialog(disk_, shell_.system, this);
    if (dialog.exec() != QDialog::Accepted) return;
    request.disk.handle = dialog.TakeWritingHandle();
    if (!request.disk.handle) return;
  }
  request.mode = mode_;
  request.blockSize = settings_->blockSize;
  request.sampleSeconds = settings_->testTime;

  ResetResults();
  runFailed_ = false;
  stopAsked_ = false;
  chart_->curveColor = mode_ == kModeRead ? settings_->readColor : settings_->writeColor;
  chart_->ceilingKBps = RateKBpsOf(disk_->link.ceilingBytesPerSecond);
  if (!host_.BeginRun(RunGuard::kExclusive, settings_->powerSchemeSwitched,
                      shell_.exclusiveStarts.controls()))
    return;
  host_.Run<BenchmarkResult, BenchmarkResult>(
      [request = std::move(request)](BenchmarkFeed& feed) { return RunBenchmark(request, feed); },
      [this](BenchmarkResult snapshot) { Show(std::move(snapshot)); },
      [this](RunOutcome<BenchmarkResult> outcome) { OnEnd(std::move(outcome)); });
}

void CBenchmark::RelayoutControls() {
  MoveByGrowth(chart_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_) MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CBenchmark::ChooseMode(int mode) {
  host_.WaitForStoppedWorkers();
  mode_ = mode;
  ResetResults();
}

void CBenchmark::ResetResults() {
  result_ = BenchmarkResult{};
  result_.model = disk_ ? disk_->model : std::string();
  result_.mode = mode_;
  drawnMaxKBps_ = -1;
  chart_->replay = true;
  chart_->ClearPoints();
  chart_->Redraw();
  texts_ = BenchmarkTexts{};
  PushTexts();
}

void CBenchmark::ShowRunning(bool running) {
  start_->setText(running ? tr(kStopText) : tr(kStartText));
  // The run guard holds every disk test's Start button but this one.
  if (running) start_->setEnabled(true);
  read_->setEnabled(!running);
  write_->setEnabled(!running);
}

void CBenchmark::Show(BenchmarkResult result) {
  const auto& rates = result.transfer.samples;
  for (size_t i = result_.transfer.samples.size(); i < rates.size(); ++i) {
    const int32_t v = RateKBpsOf(rates[i].bytesPerSecond);
    // A new maximum redraws the chart at its new scale before the point.
    if (drawnMaxKBps_ < v) {
      drawnMaxKBps_ = v;
      chart_->dataMaxKBps = v;
      chart_->Redraw();
      update();
    }
    chart_->AddRatePoint(static_cast<int>(i), v);
  }
  const auto& accesses = result.access.samples;
  const double capacity = static_cast<double>(result.sectorCount);
  for (size_t k = result_.access.samples.size(); k < accesses.size(); ++k) {
    const double span = static_cast<double>(accesses[k].distanceSectors);
    chart_->AddAccessPoint(capacity == 0 ? 0 : static_cast<int32_t>(span / capacity * 1000.0),
                           accesses[k].microseconds / 1000.0);
  }
  result_ = std::move(result);
  texts_ = BenchmarkTextsOf(result_, UiWording);
  PushTexts();
}

void CBenchmark::OnEnd(RunOutcome<BenchmarkResult> outcome) {
  // A stopped run keeps what was shown at the stop, whatever its worker
  // met after it.
  if (!stopAsked_) Show(std::move(outcome.result));
  if (!stopAsked_ && outcome.end != RunEnd::kCompleted && outcome.end != RunEnd::kStopped) {
    runFailed_ = true;
    ShowError(this, FailureText(outcome.end));
  }
  if (!stopAsked_ && outcome.end == RunEnd::kCompleted) KeepCompletedRun(host_.startedAt());
  if (shell_.testDone) shell_.testDone();
}

void CBenchmark::PushTexts() {
  minimumLabel_->SetText(UiText(texts_.minimum));
  maximumLabel_->SetText(UiText(texts_.maximum));
  averageLabel_->SetText(UiText(texts_.average));
  accessTimeLabel_->SetText(UiText(texts_.accessTime));
  burstRateLabel_->SetText(UiText(texts_.burstRate));
  cpuUsageLabel_->SetText(UiText(texts_.cpuUsage));
}

}  // namespace kvx
