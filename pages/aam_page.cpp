#include "pages/aam_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "jobs/aam_report.h"
#include "jobs/benchmark_report.h"
#include "jobs/run_lock_refusal.h"
#include "pages/aam_sweep_chart.h"
#include "pages/speed_graph.h"
#include "ui/message_box.h"
#include "ui/translation.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int kSliderPage = 8;
constexpr int kSliderLine = 2;
constexpr double kUsPerMs = 1000.0;

const char* const kSetErrorText = QT_TRANSLATE_NOOP("kvx::CTools", "AAM 设置错误");
const char* const kReadErrorText = QT_TRANSLATE_NOOP("kvx::CTools", "读取错误！ \n测试中止。");
const char* const kSweepRefusedText =
    QT_TRANSLATE_NOOP("kvx::CTools", "AAM 未打开或当前值无效：\n扫描后无法恢复原值。");
const char* const kSweepText = QT_TRANSLATE_NOOP("kvx::CTools", "扫描");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CTools", "停止");

bool Failed(RunEnd end) { return end != RunEnd::kCompleted && end != RunEnd::kStopped; }

}  // namespace

CTools::CTools(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  auto addText = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(tr(text), this);
    Place(label, rect);
  };
  // The values: bold, in the default colours, over whatever lies beneath.
  auto addValue = [this](const ControlRect& rect) {
    auto* label = new QLabel(this);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    Place(label, rect);
    return label;
  };

  enabledBox_ = new QCheckBox(tr("打开"), this);
  Place(enabledBox_, {16, 23, 38, 10});
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setRange(kAamLevelMin, kAamLevelMax);
  slider_->setPageStep(kSliderPage);
  slider_->setSingleStep(kSliderLine);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(kSliderPage);
  slider_->setValue(kAamLevelMax);
  Place(slider_, {16, 42, 273, 19});
  addText(QT_TR_NOOP("低噪音 (128)"), {16, 68, 51, 8});
  addText(QT_TR_NOOP("高性能 (254)"), {213, 68, 75, 8});
  addText(QT_TR_NOOP("新值"), {297, 39, 35, 8});
  newLabel_ = addValue({297, 51, 19, 8});
  set_ = new QPushButton(tr("设置"), this);
  Place(set_, {295, 62, 50, 14});
  sweep_ = new QPushButton(tr(kSweepText), this);
  Place(sweep_, {295, 80, 50, 14});
  auto* group = new QGroupBox(this);
  Place(group, {16, 96, 327, 58});
  addText(QT_TR_NOOP("当前值："), {29, 103, 45, 8});
  currentLabel_ = addValue({113, 103, 78, 8});
  addText(QT_TR_NOOP("缺省值："), {29, 115, 45, 8});
  defaultLabel_ = addValue({113, 115, 78, 8});
  addText(QT_TR_NOOP("平均存取时间："), {29, 126, 69, 8});
  averageLabel_ = addValue({113, 126, 78, 8});
  test_ = new QPushButton(tr("测试"), this);
  Place(test_, {279, 134, 50, 14});
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  Place(progress_, {114, 140, 156, 8});
  chart_ = new CSpeedGraph(this);
  chart_->showRates = false;
  Place(chart_, {16, 157, 200, 51});
  sweepChart_ = new CAamSweepChart(this);
  Place(sweepChart_, {222, 157, 121, 51});

  test_->setEnabled(false);
  // The run guard enables and disables Test; Set and the sweep follow it.
  test_->installEventFilter(this);
  host_.SetOnWorkersGone([this] { readLock_.reset(); });

  connect(slider_, &QSlider::valueChanged, this, &CTools::OnSliderMoved);
  connect(set_, &QPushButton::clicked, this, &CTools::ApplyLevel);
  connect(test_, &QPushButton::clicked, this, &CTools::StartTest);
  connect(sweep_, &QPushButton::clicked, this, &CTools::ToggleSweep);
  // The box only shows the drive's state; a click does not change it.
  connect(enabledBox_, &QCheckBox::clicked, this, [this] { enabledBox_->setChecked(view_.enabled); });
  UpdateButtons();
  PushTexts();
}

CTools::~CTools() { CloseRun(); }

void CTools::HandDisk(DriveRecord* disk, AppSettings* settings) {
  disk_ = disk;
  settings_ = settings;
  test_->setEnabled(disk_ != nullptr && !Running());
  Refresh();
}

void CTools::CloseRun() {
  // A sweep's worker gives the drive its level back before it leaves.
  host_.Close();
  kind_ = RunKind::kNone;
}

void CTools::AppendReport(std::string& report) const { report += TextReport(result_); }

bool CTools::DiskHasAam() const { return disk_ && disk_->featAam == FeatureFlag::kSupported; }

void CTools::Refresh() {
  AamResult state = disk_ ? ReadAamState(*disk_) : AamResult{};
  state.test = std::move(result_.test);
  state.sweep = std::move(result_.sweep);
  state.originalLevel = result_.originalLevel;
  state.restoreTaken = result_.restoreTaken;
  state.refusedLevel = result_.refusedLevel;
  result_ = std::move(state);
  ShowState();
}

void CTools::ShowState() {
  view_ = AamViewFor(result_);
  if (view_.usable) slider_->setValue(view_.sliderLevel);
  enabledBox_->setChecked(view_.enabled);
  UpdateButtons();
  PushTexts();
}

void CTools::ApplyLevel() {
  if (Running() || !DiskHasAam()) return;
  if (!shell_.system) {
    ShowError(this, tr(kSetErrorText));
    return;
  }
  SetAamLevel(*disk_, view_.sliderLevel, *shell_.system, result_);
  if (!result_.levelTaken) ShowError(this, tr(kSetErrorText));
  ShowState();
}

void CTools::StartTest() {
  if (Running() || host_.state() == RunState::kClosed || !disk_ || !settings_) return;
  BeginAamRun(RunKind::kTest, RunAamTest);
}

void CTools::ToggleSweep() {
  if (kind_ == RunKind::kSweep && Running()) {
    // The worker gives the drive its level back; the page shows it once
    // that is done (a level or the last read away).
    host_.StopRun();
    host_.WaitForStoppedWorkers();
    return;
  }
  if (Running() || host_.state() == RunState::kClosed || !settings_ || !DiskHasAam()) return;
  host_.WaitForStoppedWorkers();
  // The drive gets its own level back, which needs AAM on at a level
  // SET FEATURES can send again.
  Refresh();
  if (!SweepCanRestore(result_)) {
    ShowError(this, tr(kSweepRefusedText));
    return;
  }
  sweepPoints_.clear();
  sweepChart_->SetPoints(sweepPoints_);
  BeginAamRun(RunKind::kSweep, RunAamSweep);
}

void CTools::BeginAamRun(
    RunKind kind, std::function<RunOutcome<AamResult>(const AamRun&, RunFeed<AamSnapshot>&)> body) {
  host_.WaitForStoppedWorkers();
  if (!TakeReadLock()) return;
  runFailed_ = false;
  kind_ = kind;
  if (!host_.BeginRun(RunGuard::kExclusive, settings_->powerSchemeSwitched,
                      shell_.exclusiveStarts.controls())) {
    kind_ = RunKind::kNone;
    return;
  }
  progress_->setValue(0);
  chart_->Redraw();
  drawnLevel_ = -1;
  drawnReads_ = 0;
  AamRun run{*disk_, shell_.system, result_};
  host_.Run<AamSnapshot, AamResult>(
      [run = std::move(run), body = std::move(body)](RunFeed<AamSnapshot>& feed) {
        return body(run, feed);
      },
      [this](AamSnapshot snapshot) { OnSnapshot(snapshot); },
      [this, kind](RunOutcome<AamResult> outcome) {
        if (kind == RunKind::kTest)
          OnTestEnd(outcome);
        else
          OnSweepEnd(outcome);
      });
}

bool CTools::TakeReadLock() {
  const std::string refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_, UiWording);
  if (refusal.empty()) return true;
  runFailed_ = true;
  ShowError(this, QString::fromStdString(refusal));
  return false;
}

void CTools::ShowRunning(bool running) {
  if (!running) kind_ = RunKind::kNone;
  sweep_->setText(kind_ == RunKind::kSweep ? tr(kStopText) : tr(kSweepText));
  test_->setEnabled(!running);
  UpdateButtons();
}

void CTools::OnSnapshot(const AamSnapshot& snapshot) {
  // Each level starts on a clean chart.
  if (snapshot.levelIndex != drawnLevel_) {
    chart_->Redraw();
    drawnLevel_ = snapshot.levelIndex;
    drawnReads_ = 0;
  }
  for (; drawnReads_ < snapshot.samples.size(); ++drawnReads_) {
    const AccessSample& sample = snapshot.samples[drawnReads_];
    chart_->AddAccessPoint(SeekSpanPermille(sample, disk_ ? disk_->sectorCount : 0),
                           sample.microseconds / kUsPerMs);
  }
  // The bar stands at the last read measured, counted from 0.
  const int read = static_cast<int>(snapshot.samples.size()) - 1;
  if (read >= 0)
    progress_->setValue(kind_ == RunKind::kTest ? AamTestPercent(read)
                                                : AamSweepPercent(snapshot.levelIndex, read));
  if (snapshot.sweep.size() != sweepPoints_.size()) {
    result_.sweep = snapshot.sweep;
    sweepPoints_ = SweepPointsOf(result_);
    sweepChart_->SetPoints(sweepPoints_);
  }
}

void CTools::OnTestEnd(const RunOutcome<AamResult>& outcome) {
  if (outcome.end == RunEnd::kCompleted) {
    progress_->setValue(progress_->maximum());
    result_.test = outcome.result.test;
    averageText_ = AccessTimeText(AverageAccessUs(result_.test) / kUsPerMs);
    PushTexts();
  } else if (Failed(outcome.end)) {
    runFailed_ = true;
    ShowError(this, tr(kReadErrorText));
  }
}

void CTools::OnSweepEnd(const RunOutcome<AamResult>& outcome) {
  result_ = outcome.result;
  sweepPoints_ = SweepPointsOf(result_);
  sweepChart_->SetPoints(sweepPoints_);
  if (!result_.test.empty() && outcome.end == RunEnd::kCompleted)
    averageText_ = AccessTimeText(AverageAccessUs(result_.test) / kUsPerMs);
  runFailed_ = Failed(outcome.end);
  if (outcome.end == RunEnd::kCompleted) progress_->setValue(progress_->maximum());
  ShowState();
  if (!result_.restoreTaken) ShowError(this, tr(kSetErrorText));
  if (result_.refusedLevel)
    ShowError(this, tr(kSetErrorText));
  else if (runFailed_)
    ShowError(this, tr(kReadErrorText));
}

void CTools::OnSliderMoved(int level) {
  view_.sliderLevel = level;
  PushTexts();
}

bool CTools::eventFilter(QObject* watched, QEvent* event) {
  if (watched == test_ && event->type() == QEvent::EnabledChange) UpdateButtons();
  return CDiskPage::eventFilter(watched, event);
}

void CTools::UpdateButtons() {
  // Test is disabled exactly while a run (this page's or another disk
  // test's) goes on; no AAM command may reach the drive then.
  const bool free = test_->isEnabled() && kind_ == RunKind::kNone;
  set_->setEnabled(view_.usable && free);
  sweep_->setEnabled(view_.usable && (kind_ == RunKind::kSweep || free));
  slider_->setEnabled(view_.usable);
  enabledBox_->setEnabled(view_.usable);
}

QStringList CTools::ValueTexts() const {
  return {currentLabel_->text(), defaultLabel_->text(), newLabel_->text(), averageLabel_->text()};
}

void CTools::PushTexts() {
  currentLabel_->setText(UiText(view_.current));
  defaultLabel_->setText(UiText(view_.recommended));
  // The new value is where the slider stands, whether or not it can move.
  newLabel_->setText(QString::number(slider_->value()));
  averageLabel_->setText(UiText(averageText_));
}

}  // namespace kvx
