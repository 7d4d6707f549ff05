#include "pages/profile_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>

#include "jobs/profile_report.h"
#include "pages/write_warning_dialog.h"
#include "platform/test_file.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "ui/translation.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
const char* const kStartText = QT_TRANSLATE_NOOP("kvx::CProfiles", "开始");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CProfiles", "停止");
constexpr const char* kColumns[] = {QT_TRANSLATE_NOOP("kvx::CProfiles", "项目"), "MB/s", "IOPS", "p50 µs", "p99 µs",
                                    "p99.9 µs", QT_TRANSLATE_NOOP("kvx::CProfiles", "最大 µs")};

// The run's target opened in the worker, so a test file lives as long as the run.
RunOutcome<ProfileResult> RunOn(ProfileRequest request, const std::string& folder,
                                std::shared_ptr<DiskHandle> handle, RunFeed<ProfileResult>& feed) {
  if (folder.empty()) {
    request.openQueue = [&handle](unsigned depth) { return handle->OpenQueue(depth); };
    return RunProfiles(request, feed);
  }
  LinuxTestFolder files;
  TestFileRefusal refusal = TestFileRefusal::kNone;
  const std::unique_ptr<TestFile> file = files.CreateUnsynced(folder, refusal);
  if (!file) {
    RunOutcome<ProfileResult> failed;
    failed.end = RunEnd::kFailed;
    failed.error = {errno, "create a test file in " + folder};
    return failed;
  }
  request.target = file->Path();
  request.spanBytes = std::min<uint64_t>(
      request.spanBytes, static_cast<uint64_t>(std::max<int64_t>(files.FreeBytes(folder), 0)) / 2 & ~uint64_t{0xFFFFF});
  request.openQueue = [&file](unsigned depth) { return file->OpenQueue(depth); };
  return RunProfiles(request, feed);
}

}  // namespace

CProfiles::CProfiles(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent),
      host_(this, [this](bool running) {
        start_->setText(running ? tr(kStopText) : tr(kStartText));
        for (QWidget* w : {static_cast<QWidget*>(sets_), static_cast<QWidget*>(targets_),
                           static_cast<QWidget*>(write_)})
          w->setEnabled(!running);
      }) {
  Place(this, kPageRect);
  table_ = new QTreeWidget(this);
  table_->setRootIsDecorated(false);
  table_->setColumnCount(static_cast<int>(std::size(kColumns)));
  QStringList headings;
  for (const char* c : kColumns) headings << tr(c);
  table_->setHeaderLabels(headings);
  table_->header()->setStretchLastSection(false);
  Place(table_, {0, 0, 274, 210});
  // The widest row name: a written sequential profile.
  ProfileFigures widest;
  widest.shape = {"SEQ128K Q32T1", {}, 0, 0, 0};
  widest.write = true;
  const QString widestName = QString::fromStdString(ProfileRowName(widest, UiWording));
  table_->setColumnWidth(0, table_->fontMetrics().horizontalAdvance(widestName) + 12);
  for (int c = 1; c < table_->columnCount(); ++c) {
    table_->setColumnWidth(c, table_->fontMetrics().horizontalAdvance(QStringLiteral("p99.9 µs")) + 10);
    table_->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }

  start_ = new QPushButton(tr(kStartText), this);
  start_->setEnabled(false);
  Place(start_, {293, 6, 50, 14});
  auto addLabel = [this](const QString& text, const ControlRect& rect) {
    auto* label = new QLabel(text, this);
    Place(label, rect);
    rightColumn_.push_back(label);
  };
  addLabel(tr("配置"), {281, 28, 74, 10});
  sets_ = new QComboBox(this);
  sets_->addItem(tr("默认"), QStringLiteral("default"));
  sets_->addItem(QStringLiteral("NVMe"), QStringLiteral("nvme"));
  Place(sets_, {281, 39, 74, 14});
  addLabel(tr("目标"), {281, 60, 74, 10});
  targets_ = new QComboBox(this);
  Place(targets_, {281, 71, 74, 14});
  write_ = new QCheckBox(tr("也写入"), this);
  write_->setToolTip(tr("测试文件总是写入；整个磁盘只在其上没有任何内容时写入"));
  Place(write_, {281, 92, 74, 10});
  rightColumn_.insert(rightColumn_.end(), {start_, sets_, targets_, write_});
  connect(start_, &QPushButton::clicked, this, &CProfiles::StartRun);
  // A test file of our own is always written; the whole disk only on request.
  connect(targets_, &QComboBox::currentIndexChanged, this, [this](int index) {
    write_->setEnabled(index == 0 && !host_.running());
    if (index > 0) write_->setChecked(true);
  });
}

CProfiles::~CProfiles() { CloseRun(); }

void CProfiles::CloseRun() { host_.Close(); }

void CProfiles::HandDisk(DriveRecord* disk, AppSettings*) {
  if (host_.running()) host_.StopRun();
  host_.WaitForStoppedWorkers();
  disk_ = disk;
  FillTargets();
  result_ = ProfileResult{};
  ShowResult();
}

void CProfiles::FillTargets() {
  targets_->clear();
  targets_->addItem(tr("整个磁盘"), QByteArray());
  if (disk_) {
    for (const VolumeEntry& volume : disk_->volumes)
      if (!volume.mountPoint.empty())
        targets_->addItem(QString::fromStdString(volume.mountPoint), QByteArray::fromStdString(volume.mountPoint));
  }
  write_->setChecked(false);
  start_->setEnabled(disk_ != nullptr && disk_->handle != nullptr);
}

void CProfiles::AppendReport(std::string& report) const { report += TextReport(result_); }

void CProfiles::StartRun() {
  if (host_.running()) {
    host_.StopRun();
    return;
  }
  if (!disk_ || !disk_->handle) return;
  ProfileRequest request;
  request.model = disk_->model;
  request.set = sets_->currentData().toString().toStdString();
  request.shapes = ProfileSet(request.set);
  request.seconds = seconds_;
  const std::string folder = targets_->currentData().toByteArray().toStdString();
  std::shared_ptr<DiskHandle> handle = disk_->handle;
  request.onFile = !folder.empty();
  request.writes = request.onFile || write_->isChecked();
  request.target = disk_->devicePath;
  request.spanBytes = std::min<uint64_t>(spanBytes_, disk_->sectorCount * disk_->bytesPerSector & ~uint64_t{0xFFFFF});
  // Writes on the whole disk only where the warning allows them.
  if (!request.onFile && request.writes) {
    CWriteWarningDialog dialog(disk_, shell_.system, this);
    if (dialog.exec() != QDialog::Accepted) return;
    handle = dialog.TakeWritingHandle();
    if (!handle) return;
  }
  if (!host_.BeginRun(RunGuard::kExclusive, powerSchemeSwitched_, shell_.exclusiveStarts.controls())) return;
  result_ = ProfileResult{};
  ShowResult();
  runFailed_ = false;
  start_->setEnabled(true);
  host_.Run<ProfileResult, ProfileResult>(
      [request, folder, handle](RunFeed<ProfileResult>& feed) { return RunOn(request, folder, handle, feed); },
      [this](ProfileResult snapshot) {
        result_ = std::move(snapshot);
        ShowResult();
      },
      [this](RunOutcome<ProfileResult> outcome) { OnEnd(std::move(outcome)); });
}

void CProfiles::ShowResult() {
  table_->clear();
  for (const ProfileFigures& f : result_.profiles) {
    auto* row = new QTreeWidgetItem(table_);
    row->setText(0, QString::fromStdString(ProfileRowName(f, UiWording)));
    const auto cells = ProfileCells(f);
    for (size_t c = 0; c < cells.size(); ++c) {
      row->setText(static_cast<int>(c) + 1, QString::fromStdString(cells[c]));
      row->setTextAlignment(static_cast<int>(c) + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
}

void CProfiles::OnEnd(RunOutcome<ProfileResult> outcome) {
  if (outcome.end != RunEnd::kStopped) result_ = std::move(outcome.result);
  ShowResult();
  start_->setEnabled(disk_ != nullptr);
  if (outcome.end == RunEnd::kFailed) {
    runFailed_ = true;
    ShowError(this, tr("输入/输出错误！\n测试终止！"));
  }
  if (outcome.end == RunEnd::kCompleted) KeepCompletedRun(host_.startedAt());
  if (shell_.testDone) shell_.testDone();
}

void CProfiles::RelayoutControls() {
  MoveByGrowth(table_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  for (QWidget* control : rightColumn_)
    MoveByGrowth(control, resize.growX, resize.growY, GrowthMode::kFollowRight, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
