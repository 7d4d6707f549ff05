#include "pages/aam_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <chrono>
#include <thread>

#include "disk/aam_commands.h"
#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_report.h"
#include "jobs/run_lock_refusal.h"
#include "pages/aam_sweep_chart.h"
#include "pages/speed_graph.h"
#include "ui/message_box.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
// The drive reports its new identification a moment after SET FEATURES.
constexpr auto kSetSettle = std::chrono::milliseconds(1000);
constexpr int kSliderPage = 8;
constexpr int kSliderLine = 2;

const QString kSetErrorText = QStringLiteral("AAM 设置错误");
const QString kReadErrorText = QStringLiteral("读取错误！ \n测试中止。");
const QString kSweepRefusedText =
    QStringLiteral("AAM 未打开或当前值无效：\n扫描后无法恢复原值。");
const QString kSweepText = QStringLiteral("扫描");
const QString kStopText = QStringLiteral("停止");

}  // namespace

CTools::CTools(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  auto addText = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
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

  enabledBox_ = new QCheckBox(QStringLiteral("打开"), this);
  Place(enabledBox_, {16, 23, 38, 10});
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setRange(kAamLevelMin, kAamLevelMax);
  slider_->setPageStep(kSliderPage);
  slider_->setSingleStep(kSliderLine);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(kSliderPage);
  slider_->setValue(kAamLevelMax);
  Place(slider_, {16, 42, 273, 19});
  addText("低噪音 (128)", {16, 68, 51, 8});
  addText("高性能 (254)", {213, 68, 75, 8});
  addText("新值", {297, 39, 35, 8});
  newLabel_ = addValue({297, 51, 19, 8});
  set_ = new QPushButton(QStringLiteral("设置"), this);
  Place(set_, {295, 62, 50, 14});
  sweep_ = new QPushButton(kSweepText, this);
  Place(sweep_, {295, 80, 50, 14});
  auto* group = new QGroupBox(this);
  Place(group, {16, 96, 327, 58});
  addText("当前值：", {29, 103, 45, 8});
  currentLabel_ = addValue({113, 103, 78, 8});
  addText("缺省值：", {29, 115, 45, 8});
  defaultLabel_ = addValue({113, 115, 78, 8});
  addText("平均存取时间：", {29, 126, 69, 8});
  averageLabel_ = addValue({113, 126, 78, 8});
  test_ = new QPushButton(QStringLiteral("测试"), this);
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
  run_.progress = host_.Bridge([this](int code, int detail) { OnProgress(code, detail); });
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
  const bool sweeping = kind_ == RunKind::kSweep;
  host_.Close();
  kind_ = RunKind::kNone;
  if (sweeping && disk_ && shell_.system)
    AamSetLevel(*disk_, static_cast<uint8_t>(originalLevel_), *shell_.system);
}

void CTools::AppendReport(std::string& report) {
  if (sweepPoints_.empty()) return;
  report += AamSweepReport(disk_ ? disk_->model : std::string(), sweepPoints_, originalLevel_);
}

bool CTools::DiskHasAam() const { return disk_ && disk_->featAam == FeatureFlag::kSupported; }

void CTools::Refresh() {
  if (!DiskHasAam()) {
    view_ = AamViewWithoutAam();
  } else {
    const bool enabled = AamIsEnabled(*disk_);
    view_ = AamViewOf(enabled, AamReadLevels(*disk_));
    slider_->setValue(view_.sliderLevel);
  }
  enabledBox_->setChecked(view_.enabled);
  UpdateButtons();
  PushTexts();
}

bool CTools::SendLevel(int level) {
  const bool ok =
      shell_.system && AamSetLevel(*disk_, static_cast<uint8_t>(level), *shell_.system);
  if (!ok) ShowError(this, kSetErrorText);
  return ok;
}

void CTools::ApplyLevel() {
  if (Running() || !DiskHasAam()) return;
  SendLevel(view_.sliderLevel);
  std::this_thread::sleep_for(kSetSettle);
  Refresh();
}

void CTools::StartTest() {
  if (Running() || host_.state() == RunState::kClosed || !disk_ || !settings_) return;
  host_.WaitForStoppedWorkers();
  if (!TakeReadLock()) return;
  BeginRun(RunKind::kTest);
  run_.disk = *disk_;
  host_.StartWorker([this] { AccessTimeWorker(&run_); });
}

void CTools::ToggleSweep() {
  if (kind_ == RunKind::kSweep) {
    host_.RequestStop();
    FinishSweep();
    return;
  }
  if (Running() || host_.state() == RunState::kClosed || !settings_ || !DiskHasAam()) return;
  host_.WaitForStoppedWorkers();
  // The drive gets its own level back, which needs AAM on at a level
  // SET FEATURES can send again.
  const int levels = AamReadLevels(*disk_);
  const int original = levels & 0xFF;
  if (!AamIsEnabled(*disk_) || levels < 0 || original < kAamLevelMin || original > kAamLevelMax) {
    ShowError(this, kSweepRefusedText);
    return;
  }
  if (!TakeReadLock()) return;
  originalLevel_ = original;
  sweepPoints_.clear();
  sweepChart_->SetPoints(sweepPoints_);
  sweepIndex_ = 0;
  BeginRun(RunKind::kSweep);
  StartSweepLevel();
}

bool CTools::TakeReadLock() {
  const std::string refusal = LockForReadingRun(shell_.system, disk_->devicePath, readLock_);
  if (refusal.empty()) return true;
  runFailed_ = true;
  ShowError(this, QString::fromStdString(refusal));
  return false;
}

void CTools::BeginRun(RunKind kind) {
  runFailed_ = false;
  kind_ = kind;
  host_.Begin(RunGuard::kExclusive, settings_->powerSchemeSwitched,
              shell_.exclusiveStarts.controls());
  test_->setEnabled(false);
  if (kind == RunKind::kSweep) sweep_->setText(kStopText);
  UpdateButtons();
  progress_->setValue(0);
  chart_->Redraw();
}

void CTools::EndRun() {
  host_.End();
  kind_ = RunKind::kNone;
  sweep_->setText(kSweepText);
  test_->setEnabled(true);
  UpdateButtons();
}

void CTools::StartSweepLevel() {
  if (!shell_.system || !AamSetLevel(*disk_, static_cast<uint8_t>(sweepLevels_[sweepIndex_]),
                                     *shell_.system)) {
    runFailed_ = true;
    FinishSweep();
    ShowError(this, kSetErrorText);
    return;
  }
  chart_->Redraw();
  run_.disk = *disk_;
  host_.StartWorker([this] { AccessTimeWorker(&run_); });
}

void CTools::FinishSweep() {
  EndRun();
  SendLevel(originalLevel_);
  std::this_thread::sleep_for(kSetSettle);
  Refresh();
}

void CTools::OnProgress(int, int) {
  // A stopped sweep has ended at the click; its worker's answer is late.
  if (kind_ == RunKind::kNone) return;
  switch (run_.state.load()) {
    case kStateRunning: {
      const int n = run_.accessCount;
      chart_->AddAccessPoint(run_.seekSpan[n], run_.accessMs[n]);
      progress_->setValue(kind_ == RunKind::kTest
                              ? AamTestPercent(n)
                              : AamSweepPercent(static_cast<int>(sweepIndex_), n));
      break;
    }
    case kStateCompleted:
      OnCompleted();
      break;
    case kStateFailed:
      runFailed_ = true;
      if (kind_ == RunKind::kSweep) {
        FinishSweep();
        ShowError(this, kReadErrorText);
      } else {
        ShowError(this, kReadErrorText);
        EndRun();
      }
      break;
    default:
      break;
  }
  PushTexts();
}

void CTools::OnCompleted() {
  const double average = AverageAccessTime(run_);
  averageText_ = AccessTimeText(average);
  if (kind_ == RunKind::kTest) {
    EndRun();
    return;
  }
  sweepPoints_.push_back({sweepLevels_[sweepIndex_], average});
  sweepChart_->SetPoints(sweepPoints_);
  if (++sweepIndex_ < sweepLevels_.size())
    StartSweepLevel();
  else
    FinishSweep();
}

void CTools::OnSliderMoved(int level) {
  view_.sliderLevel = level;
  if (view_.usable) view_.newLevel = std::to_string(level);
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
  currentLabel_->setText(QString::fromStdString(view_.current));
  defaultLabel_->setText(QString::fromStdString(view_.recommended));
  newLabel_->setText(QString::fromStdString(view_.newLevel));
  averageLabel_->setText(QString::fromStdString(averageText_));
}

}  // namespace kvx
