#include "pages/benchmark_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

#include "ui/color_label.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/cpu_meter.h"
#include "jobs/run_lock_refusal.h"
#include "pages/speed_graph.h"
#include "pages/write_warning_dialog.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int kAllPhases = kTransferRatePhase | kAccessTimePhase | kBurstRatePhase;
constexpr int kCpuPeriodMs = 300;
constexpr ColorRef kRateTextColor = Rgb(0, 192, 255);
constexpr ColorRef kAccessTextColor = Rgb(255, 255, 0);
constexpr ColorRef kOtherTextColor = Rgb(255, 255, 255);
constexpr ColorRef kLabelBackground = Rgb(0, 0, 0);

const QString kStartText = QStringLiteral("开始");
const QString kStopText = QStringLiteral("停止");
const QString kReadErrorText = QStringLiteral("读取错误！ \n测试中止。");
const QString kDiskGoneText = QStringLiteral("磁盘已不可访问（已移除或断开），测试中止。");
const QString kDiskInUseText = QStringLiteral("磁盘正在使用中，测试中止。未写入任何数据。");

// The message of a phase that ended in a failed state.
QString FailureText(int state) {
  if (state == kStateDiskGone) return kDiskGoneText;
  return state == kStateWriteRefused ? kDiskInUseText : kReadErrorText;
}

}  // namespace

CBenchmark::CBenchmark(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frame.
  chart_ = new CSpeedGraph(this);
  Place(chart_, {2, 10, 275, 192});
  start_ = new QPushButton(kStartText, this);
  start_->setEnabled(false);
  Place(start_, {293, 6, 50, 14});
  read_ = new QRadioButton(QStringLiteral("读取"), this);
  Place(read_, {293, 24, 33, 10});
  write_ = new QRadioButton(QStringLiteral("写入"), this);
  Place(write_, {293, 34, 33, 10});
  auto* group = new QGroupBox(QStringLiteral("传输速率"), this);
  Place(group, {281, 47, 74, 83});
  rightColumn_ = {start_, read_, write_, group};

  auto addText = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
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
  addText("最低", {286, 58, 28, 8});
  minimumLabel_ = addResult(kRateTextColor, {286, 69, 62, 10});
  addText("最高", {286, 80, 30, 8});
  maximumLabel_ = addResult(kRateTextColor, {286, 91, 62, 10});
  addText("平均：", {286, 102, 30, 8});
  averageLabel_ = addResult(kRateTextColor, {286, 113, 62, 10});
  addText("存取时间：", {286, 135, 41, 8});
  accessTimeLabel_ = addResult(kAccessTextColor, {286, 146, 62, 10});
  addText("突发传输速率", {286, 161, 52, 8});
  burstRateLabel_ = addResult(kOtherTextColor, {286, 172, 62, 10});
  addText("CPU 占用率", {286, 187, 42, 8});
  cpuUsageLabel_ = addResult(kOtherTextColor, {286, 198, 62, 10});

  read_->setChecked(true);
  run_.mode = kModeRead;
  // The worker waits until the page has handled each report, as the
  // page reads the record only then.
  run_.progress = host_.Bridge([this](int code, int detail) { OnProgress(code, detail); });
  // The run's copy of the disk (the writing handle of a write run) and its
  // run lock go once no worker uses them.
  host_.SetOnWorkersGone([this] {
    run_.disk.handle.reset();
    readLock_.reset();
  });
  chart_->SetContext(&run_);

  connect(start_, &QPushButton::clicked, this, &CBenchmark::StartRun);
  connect(read_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeRead); });
  connect(write_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeWrite); });
}

CBenchmark::~CBenchmark() { CloseRun(); }

void CBenchmark::CloseRun() {
  host_.Close();
  StopCpuTimer();
}

void CBenchmark::HandDisk(DriveRecord* disk, AppSettings* settings) {
  SetSettings(settings);
  SetDisk(disk);
  start_->setEnabled(true);
}

void CBenchmark::AppendReport(std::string& report) {
  report += BenchmarkReport(disk_ ? disk_->model : std::string(), run_.mode, texts_);
}

void CBenchmark::StartRun() {
  if (host_.running()) {
    host_.RequestStop();
    Finish();
    return;
  }
  if (!disk_ || !settings_) return;
  // The last run's worker may not have answered its stop yet; it must be
  // gone before the record is reset and its writing handle closed.
  host_.WaitForStoppedWorkers();

  // A disk too small to measure fails before anything runs (or is written).
  std::string refusal = BenchmarkRefusal(*disk_, settings_->blockSize);
  if (refusal.empty() && run_.mode == kModeRead)
    refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_);
  if (!refusal.empty()) {
    ResetResults();
    runFailed_ = true;
    ShowError(this, QString::fromStdString(refusal));
    if (shell_.testDone) shell_.testDone();
    return;
  }

  std::shared_ptr<DiskHandle> writingHandle;
  if (run_.mode != kModeRead) {
    CWriteWarningDialog dialog(disk_, shell_.system, this);
    if (dialog.exec() != QDialog::Accepted) return;
    writingHandle = dialog.TakeWritingHandle();
    if (!writingHandle) return;
  }

  ResetResults();
  runFailed_ = false;
  start_->setText(kStopText);
  remainingPhases_ = kAllPhases;
  run_.testTime = settings_->testTime;
  run_.blockSize = settings_->blockSize;
  // The record's own handle is read-only; a write run writes through the
  // exclusive handle of its own copy.
  run_.disk = *disk_;
  if (writingHandle) run_.disk.handle = std::move(writingHandle);
  host_.Begin(RunGuard::kExclusive, settings_->powerSchemeSwitched,
              shell_.exclusiveStarts.controls());
  start_->setEnabled(true);
  read_->setEnabled(false);
  write_->setEnabled(false);
  run_.readColor = settings_->readColor;
  run_.writeColor = settings_->writeColor;
  StartNextPhase();
}

void CBenchmark::RelayoutControls() {
  MoveByGrowth(chart_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_) MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CBenchmark::timerEvent(QTimerEvent* event) {
  if (event->timerId() == cpuTimerId_) SampleCpu();
  CDiskPage::timerEvent(event);
}

void CBenchmark::ChooseMode(int mode) {
  host_.WaitForStoppedWorkers();
  ResetResults();
  run_.mode = mode;
}

void CBenchmark::ResetResults() {
  run_.rateCount = 0;
  run_.accessCount = 0;
  run_.maxRate = -1;
  run_.minRate = -1;
  chart_->replay = true;
  chart_->ClearPoints();
  chart_->Redraw();
  texts_ = BenchmarkTexts{};
  PushTexts();
}

bool CBenchmark::StartNextPhase() {
  if (remainingPhases_ == 0) return false;
  const int phase = remainingPhases_ & -remainingPhases_;
  remainingPhases_ &= ~phase;
  if (phase == kTransferRatePhase) {
    chart_->Redraw();
    CpuMeterStart();
    cpuSum_ = 0;
    cpuSamples_ = 0;
    StopCpuTimer();
    cpuTimerId_ = startTimer(kCpuPeriodMs);
    run_.rateCount = 0;
    StartWorker(TransferRateWorker);
  } else if (phase == kAccessTimePhase) {
    StartWorker(AccessTimeWorker);
  } else {
    StartWorker(BurstRateWorker);
  }
  return true;
}

void CBenchmark::Finish() {
  start_->setText(kStartText);
  // A stop during the transfer-rate phase must not leave the sampling running.
  StopCpuTimer();
  host_.End();
  read_->setEnabled(true);
  write_->setEnabled(true);
  if (shell_.testDone) shell_.testDone();
}

void CBenchmark::OnProgress(int code, int) {
  const int state = run_.state.load();
  switch (state) {
    case kStateRunning:
      if (code == kTransferRatePhase) {
        OnRateSample();
      } else if (code == kAccessTimePhase) {
        const int n = run_.accessCount;
        chart_->AddAccessPoint(run_.seekSpan[n], run_.accessMs[n]);
      }
      break;
    case kStateStopRequested:
      Finish();
      break;
    case kStateCompleted:
      OnPhaseCompleted(code);
      if (!StartNextPhase()) Finish();
      break;
    case kStateFailed:
    case kStateDiskGone:
    case kStateWriteRefused:
      runFailed_ = true;
      ShowError(this, FailureText(state));
      Finish();
      break;
    default:
      break;
  }
  PushTexts();
}

void CBenchmark::OnRateSample() {
  const int32_t v = run_.rates[run_.rateCount];
  // A new maximum redraws the chart at its new scale before the point.
  if (run_.maxRate < v || run_.maxRate == -1) {
    run_.maxRate = v;
    chart_->dataMaxKBps = v;
    chart_->Redraw();
    update();
    texts_.maximum = RateText(v);
  }
  if (run_.minRate > v || run_.rateCount == 0) {
    run_.minRate = v;
    texts_.minimum = RateText(v);
  }
  chart_->AddRatePoint(run_.rateCount, v);
}

void CBenchmark::OnPhaseCompleted(int code) {
  if (code == kTransferRatePhase) {
    texts_.average = RateText(AverageTransferRate(run_));
    StopCpuTimer();
    // A phase shorter than one sampling period still reports its share; a
    // last reading that failed is left out rather than shown as a share.
    if (const int last = CpuMeterSample(); last >= 0) {
      cpuSum_ += last;
      ++cpuSamples_;
    }
    CpuMeterStop();
    texts_.cpuUsage = CpuUsageText(cpuSum_, cpuSamples_);
  } else if (code == kAccessTimePhase) {
    texts_.accessTime = AccessTimeText(AverageAccessTime(run_));
  } else if (code == kBurstRatePhase) {
    texts_.burstRate = RateText(run_.burstRate);
  }
}

void CBenchmark::PushTexts() {
  minimumLabel_->SetText(QString::fromStdString(texts_.minimum));
  maximumLabel_->SetText(QString::fromStdString(texts_.maximum));
  averageLabel_->SetText(QString::fromStdString(texts_.average));
  accessTimeLabel_->SetText(QString::fromStdString(texts_.accessTime));
  burstRateLabel_->SetText(QString::fromStdString(texts_.burstRate));
  cpuUsageLabel_->SetText(QString::fromStdString(texts_.cpuUsage));
}

void CBenchmark::StopCpuTimer() {
  if (cpuTimerId_ != 0) killTimer(cpuTimerId_);
  cpuTimerId_ = 0;
}

void CBenchmark::SampleCpu() {
  cpuSum_ += CpuMeterSample();
  ++cpuSamples_;
}

void CBenchmark::StartWorker(int (*worker)(BenchmarkContext*)) {
  host_.StartWorker([this, worker] { worker(&run_); });
}

}  // namespace kvx
