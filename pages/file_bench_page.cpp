#include "pages/file_bench_page.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "ui/app_settings.h"
#include "ui/translation.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "disk/drive_record.h"
#include "jobs/file_bench_report.h"
#include "pages/file_bench_chart.h"
#include "platform/test_file.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int64_t kInitialDataMaxKBps = 20000;

const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CFileTest", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CFileTest", "停止");
const char* const kIoErrorText = QT_TRANSLATE_NOOP("kvx::CFileTest", "输入/输出错误！\n测试终止！");
const char* const kNoDirectIoText =
    QT_TRANSLATE_NOOP("kvx::CFileTest", "此卷的文件系统不能绕过缓存直接读写，\n测得的不会是磁盘的速度。\n测试终止！");
const char* const kNoVolumeText = QT_TRANSLATE_NOOP("kvx::CFileTest", "此磁盘没有已挂载的卷，无法测试。");

}  // namespace

CFileTest::CFileTest(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent),
      machineFolders_(std::make_unique<LinuxTestFolder>()),
      files_(machineFolders_.get()),
      host_(this, [this](bool running) { start_->setText(running ? tr(kStopText) : tr(kStartText)); }) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frame.
  chart_ = new CFileBenchChart(this);
  Place(chart_, {0, 7, 293, 203});
  start_ = new QPushButton(tr(kStartText), this);
  start_->setEnabled(false);
  Place(start_, {300, 7, 50, 14});
  auto addLabel = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(tr(text), this);
    Place(label, rect);
    rightColumn_.push_back(label);
    return label;
  };
  addLabel(QT_TR_NOOP("驱动器"), {300, 30, 50, 10});
  drives_ = new CElidingComboBox(this);
  drives_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Place(drives_, {300, 41, 50, 14});
  addLabel(QT_TR_NOOP("文件长度"), {300, 73, 50, 10});
  fileSizes_ = new QComboBox(this);
  for (int i = 0; i < kFileSizeChoices; ++i)
    fileSizes_->addItem(UiText(FileSizeItemText(i)));
  fileSizes_->setMaxVisibleItems(kFileSizeChoices);
  Place(fileSizes_, {300, 85, 50, 14});
  addLabel(QT_TR_NOOP("延迟"), {300, 118, 50, 10});
  delay_ = new QSpinBox(this);
  delay_->setRange(0, kMaxWriteDelaySeconds);
  Place(delay_, {300, 129, 46, 14});
  noVolume_ = addLabel("", {300, 150, 55, 40});
  noVolume_->setWordWrap(true);
  noVolume_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rightColumn_.insert(rightColumn_.end(), {start_, drives_, fileSizes_, delay_});

  connect(start_, &QPushButton::clicked, this, &CFileTest::StartRun);
  // A mount point is often wider than the list: its tooltip shows it whole.
  connect(drives_, &QComboBox::currentTextChanged, drives_, &QWidget::setToolTip);
  connect(fileSizes_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (settings_ && index >= 0) settings_->fileSize = index;
  });
}

CFileTest::~CFileTest() { CloseRun(); }

void CFileTest::CloseRun() { host_.Close(); }

void CFileTest::HandDisk(DriveRecord* disk, AppSettings* settings) {
  // The results of a run belong to its disk: one going on stops first.
  if (host_.running()) host_.StopRun();
  host_.WaitForStoppedWorkers();
  disk_ = disk;
  settings_ = settings;
  FillDriveList();
  ResetResults();
  if (settings) {
    settings->fileSize = ValidFileSizeIndex(settings->fileSize);
    fileSizes_->setCurrentIndex(settings->fileSize);
    delay_->setValue(std::clamp(settings->writeDelay, 0, kMaxWriteDelaySeconds));
  }
}

void CFileTest::AppendReport(std::string& report) const { report += TextReport(result_); }

void CFileTest::StartRun() {
  if (host_.running()) {
    // The page returns to idle now; the worker's outcome follows with its
    // test file gone.
    host_.StopRun();
    return;
  }
  if (!disk_ || !settings_) return;
  if (drives_->count() == 0) {
    RefuseStart();
    return;
  }
  FileBenchRequest request;
  request.folder = drives_->currentData().toByteArray().toStdString();
  request.model = disk_->model;
  request.fileSizeBytes = FileBenchFileBytes(ValidFileSizeIndex(settings_->fileSize));
  settings_->writeDelay = delay_->value();
  request.delaySeconds = settings_->writeDelay;
  request.minimumSeconds = measureSeconds_;
  request.files = files_;
  // A disk test like the others: it holds the window and the other tests
  // for its whole run, so its end never frees what another run holds.
  if (!host_.BeginRun(RunGuard::kExclusive, settings_->powerSchemeSwitched,
                      shell_.exclusiveStarts.controls()))
    return;
  ResetResults();
  result_.mountPoint = request.folder;
  result_.fileSizeBytes = request.fileSizeBytes;
  result_.delaySeconds = request.delaySeconds;
  result_.minimumSeconds = request.minimumSeconds;
  runFailed_ = false;
  start_->setEnabled(true);
  host_.Run<FileBenchResult, FileBenchResult>(
      [request](RunFeed<FileBenchResult>& feed) { return RunFileBench(request, feed); },
      [this](FileBenchResult snapshot) { OnSnapshot(std::move(snapshot)); },
      [this](RunOutcome<FileBenchResult> outcome) { OnEnd(std::move(outcome)); });
}

void CFileTest::RelayoutControls() {
  MoveByGrowth(chart_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CFileTest::ResetResults() {
  result_ = FileBenchResult{};
  if (disk_) result_.model = disk_->model;
  if (drives_->count() > 0) result_.mountPoint = drives_->currentData().toByteArray().toStdString();
  if (settings_) result_.fileSizeBytes = FileBenchFileBytes(ValidFileSizeIndex(settings_->fileSize));
  chart_->ClearResults();
  chart_->dataMaxKBps = kInitialDataMaxKBps;
  chart_->Redraw();
}

void CFileTest::FillDriveList() {
  drives_->clear();
  if (disk_) {
    for (const VolumeEntry& volume : disk_->volumes) {
      if (volume.mountPoint.empty()) continue;
      // The item keeps the kernel's bytes to open; only its text is
      // converted, so a mount point that is not UTF-8 still opens.
      drives_->addItem(QString::fromStdString(volume.mountPoint),
                       QByteArray::fromStdString(volume.mountPoint));
    }
  }
  drives_->FitListToItems();
  const bool empty = drives_->count() == 0;
  if (!empty) drives_->setCurrentIndex(0);
  start_->setEnabled(disk_ && !empty);
  noVolume_->setText(disk_ && empty ? tr(kNoVolumeText) : QString());
}

void CFileTest::RefuseStart() {
  ResetResults();
  runFailed_ = true;
  ShowError(this, tr(kNoVolumeText));
  if (shell_.testDone) shell_.testDone();
}

void CFileTest::OnSnapshot(FileBenchResult snapshot) {
  // Only the bars of what was measured since the last snapshot are drawn.
  for (int k = 0; k < kFileBenchSizes; ++k) {
    const FileBenchSize& now = snapshot.sizes[k];
    const FileBenchSize& before = result_.sizes[k];
    if (now.writeSeconds != before.writeSeconds)
      chart_->ShowResult(k, FileSeries::kWrite, KBps(now.writeBytesPerSecond));
    if (now.readSeconds != before.readSeconds)
      chart_->ShowResult(k, FileSeries::kRead, KBps(now.readBytesPerSecond));
  }
  result_ = std::move(snapshot);
}

void CFileTest::OnEnd(RunOutcome<FileBenchResult> outcome) {
  // A stop's outcome keeps what the snapshots drew before the click.
  if (outcome.end != RunEnd::kStopped) result_ = std::move(outcome.result);
  // The guard gives every Start button back; this one needs a volume.
  start_->setEnabled(drives_->count() > 0);
  if (outcome.end == RunEnd::kFailed) {
    runFailed_ = true;
    ShowError(this, result_.failure == FileBenchFailure::kNoDirectIo ? tr(kNoDirectIoText) : tr(kIoErrorText));
  }
  if (shell_.testDone) shell_.testDone();
}

}  // namespace kvx
