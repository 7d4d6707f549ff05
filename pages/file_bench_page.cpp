#include "pages/file_bench_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "ui/app_settings.h"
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

const QString kStartText = QStringLiteral("开始");
const QString kStopText = QStringLiteral("停止");
const QString kIoErrorText = QStringLiteral("输入/输出错误！\n测试终止！");
const QString kNoDirectIoText =
    QStringLiteral("此卷的文件系统不能绕过缓存直接读写，\n测得的不会是磁盘的速度。\n测试终止！");
const QString kNoVolumeText = QStringLiteral("此磁盘没有已挂载的卷，无法测试。");

}  // namespace

CFileTest::CFileTest(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent), machineFolders_(std::make_unique<LinuxTestFolder>()) {
  Place(this, kPageRect);

  // Created in the template's order, so later controls lie above the frame.
  chart_ = new CFileBenchChart(this);
  Place(chart_, {0, 7, 293, 203});
  start_ = new QPushButton(kStartText, this);
  start_->setEnabled(false);
  Place(start_, {300, 7, 50, 14});
  auto addLabel = [this](const char* text, const ControlRect& rect) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    Place(label, rect);
    rightColumn_.push_back(label);
    return label;
  };
  addLabel("驱动器", {300, 30, 50, 10});
  drives_ = new QComboBox(this);
  drives_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Place(drives_, {300, 41, 50, 14});
  addLabel("文件长度", {300, 73, 50, 10});
  fileSizes_ = new QComboBox(this);
  for (int i = 0; i < kFileSizeChoices; ++i)
    fileSizes_->addItem(QString::fromStdString(FileSizeItemText(i)));
  fileSizes_->setMaxVisibleItems(kFileSizeChoices);
  Place(fileSizes_, {300, 85, 50, 14});
  addLabel("延迟", {300, 118, 50, 10});
  delay_ = new QSpinBox(this);
  delay_->setRange(0, kMaxWriteDelaySeconds);
  Place(delay_, {300, 129, 46, 14});
  noVolume_ = addLabel("", {300, 150, 55, 40});
  noVolume_->setWordWrap(true);
  noVolume_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  rightColumn_.insert(rightColumn_.end(), {start_, drives_, fileSizes_, delay_});

  job_.files = machineFolders_.get();
  // The worker waits until the page has handled each report, as the page
  // reads the record only then.
  job_.progress = host_.Bridge([this](int code, int detail) { OnProgress(code, detail); });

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
  if (host_.running()) host_.RequestStop();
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

void CFileTest::AppendReport(std::string& report) {
  report += FileBenchReport(disk_ ? disk_->model : std::string(), drives_->currentText().toStdString(),
                            fileSizes_->currentText().toStdString(), job_.readKBps, job_.writeKBps);
}

void CFileTest::StartRun() {
  if (host_.running()) {
    // The page returns to idle when the worker answers.
    host_.RequestStop();
    return;
  }
  if (!disk_ || !settings_) return;
  if (drives_->count() == 0) {
    RefuseStart();
    return;
  }
  // The last run's worker may not have answered its stop yet; it must be
  // gone before the record is reset.
  host_.WaitForStoppedWorkers();

  ResetResults();
  runFailed_ = false;
  start_->setText(kStopText);
  job_.folder = drives_->currentData().toByteArray().toStdString();
  job_.fileSizeBytes = FileBenchFileBytes(ValidFileSizeIndex(settings_->fileSize));
  settings_->writeDelay = delay_->value();
  job_.delaySeconds = settings_->writeDelay;
  job_.minimumSeconds = measureSeconds_;
  job_.state = kStateRunning;
  // A disk test like the others: it holds the window and the other tests
  // for its whole run, so its end never frees what another run holds.
  host_.Begin(RunGuard::kExclusive, settings_->powerSchemeSwitched,
              shell_.exclusiveStarts.controls());
  start_->setEnabled(true);
  host_.StartWorker([this] { FileBenchWorker(&job_); });
}

void CFileTest::RelayoutControls() {
  MoveByGrowth(chart_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

void CFileTest::ResetResults() {
  ResetFileBenchResults(job_);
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
  int widest = 0;
  for (int i = 0; i < drives_->count(); ++i)
    widest = std::max(widest, drives_->fontMetrics().horizontalAdvance(drives_->itemText(i)));
  drives_->view()->setMinimumWidth(widest + drives_->fontMetrics().averageCharWidth() * 4);
  const bool empty = drives_->count() == 0;
  if (!empty) drives_->setCurrentIndex(0);
  start_->setEnabled(disk_ && !empty);
  noVolume_->setText(disk_ && empty ? kNoVolumeText : QString());
}

void CFileTest::RefuseStart() {
  ResetResults();
  runFailed_ = true;
  ShowError(this, kNoVolumeText);
  if (shell_.testDone) shell_.testDone();
}

void CFileTest::Finish() {
  start_->setText(kStartText);
  host_.End();
  // The guard gives every Start button back; this one needs a volume.
  start_->setEnabled(drives_->count() > 0);
  if (shell_.testDone) shell_.testDone();
}

void CFileTest::OnProgress(int code, int detail) {
  if (code != kFileBenchEnded) {
    // A result that crossed a stop request stays undrawn; the run ends at
    // the worker's own answer, which comes with its test file gone.
    if (job_.state.load() == kStateRunning) DrawResult(detail);
    return;
  }
  if (job_.state.load() == kStateFailed) {
    runFailed_ = true;
    ShowError(this, job_.failure == FileBenchFailure::kNoDirectIo ? kNoDirectIoText : kIoErrorText);
  }
  Finish();
}

void CFileTest::DrawResult(int detail) {
  const bool read = detail >= kReadResult;
  const int k = read ? detail - kReadResult : detail;
  if (k < 0 || k >= kFileBenchSizes) return;
  chart_->ShowResult(k, read ? FileSeries::kRead : FileSeries::kWrite,
                     read ? job_.readKBps[k] : job_.writeKBps[k]);
}

}  // namespace kvx
