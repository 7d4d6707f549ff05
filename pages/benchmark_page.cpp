#include "pages/benchmark_page.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>

#include "ui/color_label.h"
#include "ui/dialog_layout.h"
#include "ui/guard_controls.h"
#include "ui/message_box.h"
#include "jobs/benchmark_engine.h"
#include "jobs/cpu_meter.h"
#include "jobs/power_scheme.h"
#include "jobs/run_guard.h"
#include "pages/speed_graph.h"
#include "jobs/worker_thread.h"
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

// The guard's view of the three Start buttons it holds during a test.
template <class F>
void WithStartButtons(const ShellState& shell, F&& use) {
  GuardedWidget benchmark(shell.benchmarkStart);
  GuardedWidget errorScan(shell.errorScanStart);
  GuardedWidget erase(shell.eraseStart);
  use(TestStartButtons{&benchmark, &errorScan, &erase});
}

}  // namespace

CBenchmark::CBenchmark(ShellState& shell, QWidget* parent)
    : CDiskPage(shell, kResizeBenchmark, parent) {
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
  run_.progress = [this](int code, int detail) {
    if (closing_) return;
    QMetaObject::invokeMethod(
        this, [this, code, detail] { OnProgress(code, detail); }, Qt::BlockingQueuedConnection);
  };
  chart_->SetContext(&run_);

  connect(start_, &QPushButton::clicked, this, &CBenchmark::StartRun);
  connect(read_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeRead); });
  connect(write_, &QRadioButton::clicked, this, [this] { ChooseMode(kModeWrite); });
}

CBenchmark::~CBenchmark() { StopWorkers(); }

void CBenchmark::AppendReport(std::string& report) {
  report += BenchmarkReport(disk_ ? disk_->model : std::string(), run_.mode, texts_);
}

void CBenchmark::StartRun() {
  if (Running()) {
    run_.state = kStateStopRequested;
    Finish();
    return;
  }
  if (!disk_ || !settings_) return;
  // The last run's worker may not have answered its stop yet; it must be
  // gone before the record is reset and its writing handle closed.
  WaitForStoppedWorkers();

  std::shared_ptr<DiskHandle> writingHandle;
  if (run_.mode != kModeRead) {
    CWriteWarningDialog dialog(disk_, shell_.system, this);
    if (dialog.exec() != QDialog::Accepted) return;
    writingHandle = dialog.TakeWritingHandle();
    if (!writingHandle) return;
  }

  ResetResults();
  start_->setText(kStopText);
  remainingPhases_ = kAllPhases;
  run_.testTime = settings_->testTime;
  run_.blockSize = settings_->blockSize;
  // The record's own handle is read-only; a write run writes through the
  // exclusive handle of its own copy.
  run_.disk = *disk_;
  if (writingHandle) run_.disk.handle = std::move(writingHandle);
  WithStartButtons(shell_, [this](const TestStartButtons& buttons) {
    BeginExclusiveTest(settings_->powerSchemeSwitched, buttons);
  });
  start_->setEnabled(true);
  read_->setEnabled(false);
  write_->setEnabled(false);
  run_.readColor = settings_->readColor;
  run_.writeColor = settings_->writeColor;
  StartNextPhase();
}

void CBenchmark::RelayoutControls() {
  MoveByGrowth(chart_, resize.growX, resize.growY, 2, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_) MoveByGrowth(control, resize.growX, resize.growY, 1, 0);
  TakeGrowth();
}

void CBenchmark::StopWorkers() {
  closing_ = true;
  // The program may end during a run (the tray menu's Exit): the machine
  // must not keep the test's power scheme.
  if (Running() && settings_ && settings_->powerSchemeSwitched) RestorePowerScheme();
  if (WorkerAlive()) run_.state = kStateStopRequested;
  // Reports still queued are dropped unhandled; dropping one releases the
  // worker that waits for it.
  while (WorkerAlive()) {
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (WorkerSlot& slot : workers_) slot.thread.join();
  workers_.clear();
  StopCpuTimer();
  ReleaseRunDisk();
}

void CBenchmark::timerEvent(QTimerEvent* event) {
  if (event->timerId() == cpuTimerId_) {
    cpuSum_ += CpuMeterSample();
    ++cpuSamples_;
  }
  CDiskPage::timerEvent(event);
}

void CBenchmark::ChooseMode(int mode) {
  WaitForStoppedWorkers();
  ResetResults();
  run_.mode = mode;
}

void CBenchmark::ResetResults() {
  run_.rateCount = 0;
  run_.accessCount = 0;
  run_.maxRate = -1;
  run_.minRate = -1;
  chart_->replay = true;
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
  if (settings_) {
    WithStartButtons(shell_, [this](const TestStartButtons& buttons) {
      EndExclusiveTest(settings_->powerSchemeSwitched, buttons);
    });
  }
  read_->setEnabled(true);
  write_->setEnabled(true);
  if (shell_.testDone) shell_.testDone();
}

void CBenchmark::OnProgress(int code, int) {
  if (closing_) return;
  switch (run_.state.load()) {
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
      ShowError(this, kReadErrorText);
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

void CBenchmark::StartWorker(int (*worker)(BenchmarkContext*)) {
  WorkerSlot& slot = workers_.emplace_back();
  slot.id = ++lastWorkerId_;
  slot.thread = StartWorkerThread([this, worker, id = slot.id, done = &slot.done] {
    worker(&run_);
    QMetaObject::invokeMethod(this, [this, id] { OnWorkerGone(id); }, Qt::QueuedConnection);
    done->store(true);
  });
}

void CBenchmark::OnWorkerGone(int id) {
  const auto slot = std::find_if(workers_.begin(), workers_.end(),
                                 [id](const WorkerSlot& s) { return s.id == id; });
  if (slot != workers_.end()) {
    slot->thread.join();
    workers_.erase(slot);
  }
  if (workers_.empty() && !Running()) ReleaseRunDisk();
}

bool CBenchmark::WorkerAlive() const {
  return std::any_of(workers_.begin(), workers_.end(),
                     [](const WorkerSlot& s) { return !s.done.load(); });
}

void CBenchmark::WaitForStoppedWorkers() {
  // Only the worker's answer is handled meanwhile; clicks wait their turn.
  while (WorkerAlive()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (WorkerSlot& slot : workers_) slot.thread.join();
  workers_.clear();
  ReleaseRunDisk();
}

void CBenchmark::ReleaseRunDisk() { run_.disk.handle.reset(); }

bool CBenchmark::Running() const { return start_->text() != kStartText; }

}  // namespace kvx
