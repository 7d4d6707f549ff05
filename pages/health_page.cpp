#include "pages/health_page.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

#include "jobs/self_test_texts.h"
#include "pages/drive_log_dialog.h"
#include "pages/health_view.h"
#include "pages/styled_list.h"
#include "ui/app_settings.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"
#include "ui/translation.h"

namespace kvx {
namespace {

// Template 142, dialog units.
constexpr ControlRect kListRect{0, 0, 357, 182};          // 1017
constexpr ControlRect kPowerOnLabelRect{4, 187, 46, 8};   // 1098
constexpr ControlRect kPowerOnRect{52, 187, 120, 8};      // 1044
constexpr ControlRect kHealthLabelRect{4, 199, 46, 8};    // 1099
constexpr ControlRect kHealthRect{52, 199, 120, 8};       // 1045
// The self-test controls, right of the verdict.
constexpr ControlRect kShortRect{176, 185, 44, 12};
constexpr ControlRect kExtendedRect{221, 185, 44, 12};
constexpr ControlRect kConveyanceRect{266, 185, 44, 12};
constexpr ControlRect kAbortRect{311, 185, 46, 12};
constexpr ControlRect kProgressRect{176, 199, 60, 9};
constexpr ControlRect kSelfTestTextRect{239, 199, 84, 9};
constexpr ControlRect kReasonRect{176, 186, 146, 20};
constexpr ControlRect kLogsRect{325, 197, 32, 12};

QLabel* BoldValue(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = DialogFont();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// "(01) name": the identifier stays, the name is translated.
QString IdAndName(const std::string& cell) {
  const size_t split = cell.rfind(") ", 4);
  if (cell.empty() || cell[0] != '(' || split == std::string::npos) return UiText(cell);
  return QString::fromStdString(cell.substr(0, split + 2)) + UiText(cell.substr(split + 2));
}

}  // namespace

CHealth::CHealth(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent), factory_(RecordHealthDrive) {
  list_ = new CStyledListCtrl(this);
  list_->setObjectName(QStringLiteral("attributeList"));
  for (int c = 0; c < kHealthColumnCount; ++c) {
    const HealthColumn& column = kHealthColumns[c];
    list_->InsertColumn(c, UiText(column.heading), Qt::AlignLeft, column.width);
    if (column.background) {
      list_->SetColumnBkColor(c, *column.background);
      list_->SetColumnStyle(c, kFormatBkColor);
    }
  }
  powerOnLabel_ = new QLabel(tr("通电时间："), this);
  healthLabel_ = new QLabel(tr("健康状态："), this);
  powerOn_ = BoldValue(this);
  health_ = BoldValue(this);
  Place(list_, kListRect);
  Place(powerOnLabel_, kPowerOnLabelRect);
  Place(powerOn_, kPowerOnRect);
  Place(healthLabel_, kHealthLabelRect);
  Place(health_, kHealthRect);

  const auto button = [this](const QString& text, const char* name, const ControlRect& rect) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromUtf8(name));
    Place(b, rect);
    return b;
  };
  shortTest_ = button(tr("短时自检"), "shortTest", kShortRect);
  extendedTest_ = button(tr("扩展自检"), "extendedTest", kExtendedRect);
  conveyanceTest_ = button(tr("运输自检"), "conveyanceTest", kConveyanceRect);
  abortTest_ = button(tr("中止"), "abortTest", kAbortRect);
  logs_ = button(tr("日志…"), "showLogs", kLogsRect);
  abortTest_->setToolTip(tr("中止驱动器正在进行的自检"));
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("selfTestProgress"));
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  Place(progressBar_, kProgressRect);
  selfTestText_ = new QLabel(this);
  selfTestText_->setObjectName(QStringLiteral("selfTestText"));
  Place(selfTestText_, kSelfTestTextRect);
  reason_ = new QLabel(this);
  reason_->setObjectName(QStringLiteral("selfTestReason"));
  reason_->setWordWrap(true);
  Place(reason_, kReasonRect);
  // The run guard's handle on the page: never shown, enabled while no other
  // disk test runs; the test buttons follow it and what the drive offers.
  guardGate_ = new QPushButton(this);
  guardGate_->hide();
  guardGate_->installEventFilter(this);

  connect(shortTest_, &QPushButton::clicked, this, [this] { StartSelfTest(SelfTestCommand::kShort); });
  connect(extendedTest_, &QPushButton::clicked, this, [this] { StartSelfTest(SelfTestCommand::kExtended); });
  connect(conveyanceTest_, &QPushButton::clicked, this,
          [this] { StartSelfTest(SelfTestCommand::kConveyance); });
  connect(abortTest_, &QPushButton::clicked, this, &CHealth::AbortSelfTest);
  connect(logs_, &QPushButton::clicked, this, &CHealth::ShowLogs);
  ShowTexts({}, {});  // empty until the first reading
  ShowSelfTestPanel();
}

CHealth::~CHealth() { CloseRun(); }

void CHealth::SetDisk(DriveRecord* drive) {
  drive_ = drive;
  healthDrive_ = drive_ ? factory_(*drive_) : nullptr;
}

void CHealth::HandDisk(DriveRecord* disk, AppSettings* settings) {
  settings_ = settings;
  SetDisk(disk);
  Refresh(true);
}

void CHealth::RefreshOnTimer() { Refresh(false); }

QPushButton* CHealth::ExclusiveStartButton() const { return guardGate_; }

bool CHealth::eventFilter(QObject* watched, QEvent* event) {
  if (watched == guardGate_ && event->type() == QEvent::EnabledChange) ShowSelfTestPanel();
  return CDiskPage::eventFilter(watched, event);
}

void CHealth::Refresh(bool rebuild) {
  // The run's worker speaks to the drive; the page reads it again at the run's end.
  if (host_.running()) return;
  if (rebuild) list_->DeleteAllItems();
  result_ = healthDrive_ ? healthDrive_->Read() : HealthResult{};
  const HealthView view = HealthViewOf(result_);

  for (size_t i = 0; i < view.rows.size(); ++i) {
    const HealthRow& row = view.rows[i];
    const int r = static_cast<int>(i);
    if (rebuild) list_->InsertItem(r, IdAndName(row.cells[0]));
    // Without rebuild a row the list lacks is left out.
    for (int c = 1; c < kHealthColumnCount; ++c)
      list_->SetItemText(r, c, UiText(row.cells[c]));
    if (const auto format = RowFormatFor(row.status)) {
      list_->SetRowBkColor(r, format->bkColor);
      list_->SetRowStyle(r, format->flags);
    }
  }
  // Ten-digit raw values and the longest names need more than the widths given.
  for (int c = 0; c < kHealthColumnCount; ++c) {
    list_->resizeColumnToContents(c);
    list_->setColumnWidth(c, std::max(kHealthColumns[c].width, list_->columnWidth(c)));
  }
  if (view.healthColor) healthColor_ = *view.healthColor;
  ShowTexts(view.powerOnText, view.healthText);
  ShowSelfTestPanel();
}

void CHealth::ShowTexts(const std::string& powerOn, const std::string& health) {
  powerOn_->setText(UiText(powerOn));
  health_->setText(UiText(health));
  QPalette palette = health_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(healthColor_));
  health_->setPalette(palette);
}

void CHealth::ShowSelfTestPanel() {
  const SelfTestPanel panel = SelfTestPanelOf(drive_, result_, progress_, UiWording);
  for (QPushButton* b : {shortTest_, extendedTest_, conveyanceTest_, abortTest_})
    b->setVisible(panel.buttonsShown);
  // Another page's run holds the gate.
  const bool free = guardGate_->isEnabled() || host_.running();
  shortTest_->setEnabled(panel.shortEnabled && free);
  extendedTest_->setEnabled(panel.extendedEnabled && free);
  conveyanceTest_->setEnabled(panel.conveyanceEnabled && free);
  abortTest_->setEnabled(panel.abortEnabled);
  logs_->setVisible(panel.logsShown);
  progressBar_->setVisible(panel.progressShown);
  progressBar_->setValue(panel.progressPercent);
  selfTestText_->setVisible(panel.buttonsShown);
  selfTestText_->setText(QString::fromStdString(panel.text));
  selfTestText_->setToolTip(QString::fromStdString(panel.detail));
  reason_->setVisible(!panel.reason.empty());
  reason_->setText(QString::fromStdString(panel.reason));
}

void CHealth::StartSelfTest(SelfTestCommand command) {
  if (host_.running() || host_.state() == RunState::kClosed || !healthDrive_ || !guardGate_->isEnabled())
    return;
  if (!Offers(result_.logs.support, command) || result_.logs.state.running) return;
  host_.WaitForStoppedWorkers();
  bool& powerScheme = settings_ ? settings_->powerSchemeSwitched : powerSchemeUnused_;
  if (!host_.BeginRun(RunGuard::kTestsApart, powerScheme, shell_.exclusiveStarts.controls())) return;
  const SelfTestKind kind = *KindOf(command);
  progress_ = SelfTestProgress{kind, 100, {}, SelfTestTimeLeft(ExpectedMinutes(result_.logs.support, kind), 100)};
  abort_ = std::make_shared<std::atomic<bool>>(false);
  ShowSelfTestPanel();
  SelfTestOptions options;
  options.poll = poll_;
  options.abort = abort_.get();
  // The worker holds the abort flag and the drive while it runs; the page
  // outlives its workers (CloseRun joins them).
  host_.Run<SelfTestProgress, SelfTestRun>(
      [drive = healthDrive_.get(), command, support = result_.logs.support, options,
       abort = abort_](RunFeed<SelfTestProgress>& feed) {
        return RunSelfTest(*drive, command, support, options, feed);
      },
      [this](SelfTestProgress snapshot) {
        progress_ = snapshot;
        ShowSelfTestPanel();
      },
      [this](RunOutcome<SelfTestRun> outcome) { OnRunEnd(std::move(outcome)); });
}

void CHealth::AbortSelfTest() {
  if (host_.running()) {
    // The worker sends the abort at its next poll and follows the drive to the end.
    abort_->store(true);
    if (progress_) progress_->aborting = true;
    ShowSelfTestPanel();
    return;
  }
  // A test the page found running (another program's, or one from before).
  if (!healthDrive_ || !result_.logs.state.running) return;
  if (!healthDrive_->Send(SelfTestCommand::kAbort))
    ShowError(this, tr("驱动器拒绝中止自检。"));
  Refresh(false);
}

void CHealth::OnRunEnd(RunOutcome<SelfTestRun> outcome) {
  progress_.reset();
  const bool refused = outcome.end == RunEnd::kFailed;
  const std::string context = outcome.error.context;
  // The run's last reading is the page's; the list keeps its rows.
  Refresh(false);
  if (refused) ShowError(this, tr("自检失败：%1").arg(QString::fromStdString(context)));
}

void CHealth::CloseRun() {
  if (host_.running() && progress_)
    std::fprintf(stderr, "korvexpro: the drive's %s self-test goes on after the program ends; "
                         "korvex health --selftest abort stops it\n",
                 SelfTestKindName(progress_->kind));
  host_.Close();
}

QString CHealth::GoesOnAfterExit() const {
  if (!host_.running() || !progress_) return {};
  return tr("驱动器的%1自检在程序结束后继续进行，结果记入驱动器的自检日志。")
      .arg(UiText(SelfTestKindText(progress_->kind)));
}

void CHealth::ShowLogs() {
  CDriveLogDialog dialog(result_, this);
  dialog.exec();
}

void CHealth::AppendReport(std::string& report) const { report += TextReport(result_); }

void CHealth::RelayoutControls() {
  const int dx = resize.growX, dy = resize.growY;
  MoveByGrowth(list_, dx, dy, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(powerOn_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(powerOnLabel_, dx, dy, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(health_, dx, dy, GrowthMode::kFollowBottom, kGrowNone);
  MoveByGrowth(healthLabel_, dx, dy, GrowthMode::kFollowBottom, kGrowNone);
  // The self-test controls keep to the bottom right corner.
  for (QWidget* w : std::initializer_list<QWidget*>{shortTest_, extendedTest_, conveyanceTest_, abortTest_,
                                                    logs_, progressBar_, selfTestText_, reason_})
    MoveByGrowth(w, dx, dy, GrowthMode::kFollowBottomRight, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
