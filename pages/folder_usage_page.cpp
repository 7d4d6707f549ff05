#include "pages/folder_usage_page.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

#include <utility>

#include "jobs/folder_report.h"
#include "jobs/folder_text.h"
#include "text/number_text.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int kFolderColumnWidth = 400;
constexpr int kSizeColumnWidth = 80;
constexpr int kShareRange = 1000;

const QString kScanText = QStringLiteral("扫描");
const QString kStopText = QStringLiteral("停止");

// The closed folder, and the open one for the selected row.
QIcon FolderIcon() {
  const QIcon closed =
      QIcon::fromTheme(QStringLiteral("folder"), QFileIconProvider().icon(QFileIconProvider::Folder));
  const QIcon open = QIcon::fromTheme(QStringLiteral("folder-open"), closed);
  QIcon icon;
  for (const int size : {16, 22, 32}) {
    icon.addPixmap(closed.pixmap(size), QIcon::Normal);
    icon.addPixmap(open.pixmap(size), QIcon::Selected);
  }
  return icon;
}

}  // namespace

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), folderIcon_(FolderIcon()) {}

void FolderTreeModel::SetTree(const FolderNode* tree) {
  beginResetModel();
  tree_ = tree;
  endResetModel();
}

const FolderNode* FolderTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<const FolderNode*>(index.internalPointer()) : tree_;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const FolderNode* node = NodeOf(parent);
  if (!node || row < 0 || column < 0 || column > 1 ||
      static_cast<size_t>(row) >= node->children.size()) {
    return {};
  }
  return createIndex(row, column, const_cast<FolderNode*>(&node->children[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const FolderNode* up = NodeOf(child)->parent;
  if (!up || up == tree_) return {};
  return createIndex(up->row, 0, const_cast<FolderNode*>(up));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const FolderNode* node = NodeOf(parent);
  return node ? static_cast<int>(node->children.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const FolderNode* node = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return QString::fromStdString(node->name);
      return QString::fromStdString(FolderSizeCell(*node));
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(folderIcon_) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole:
      // Both cells of a folder whose size is known take its tint.
      return node->sizeKnown ? QVariant(ToQColor(FolderRowColor(node->totalBytes))) : QVariant();
    default:
      return {};
  }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return section == 0 ? QStringLiteral("文件夹") : QStringLiteral("大小");
  if (role == Qt::TextAlignmentRole && section == 1) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

CFolderView::CFolderView(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);

  model_ = new FolderTreeModel(this);
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  tree_->setUniformRowHeights(true);
  tree_->setRootIsDecorated(true);
  tree_->setSortingEnabled(false);
  tree_->header()->setSectionsClickable(false);
  tree_->header()->setStretchLastSection(false);
  tree_->setColumnWidth(0, kFolderColumnWidth);
  tree_->setColumnWidth(1, kSizeColumnWidth);
  Place(tree_, {0, 0, 357, 181});

  progress_ = new QProgressBar(this);
  progress_->setRange(0, kShareRange);
  progress_->setTextVisible(false);
  Place(progress_, {0, 187, 267, 10});

  QFont bold = DialogFont();
  bold.setBold(true);
  share_ = new QLabel(this);
  share_->setFont(bold);
  Place(share_, {269, 188, 28, 8});
  status_ = new QLabel(this);
  status_->setFont(bold);
  Place(status_, {0, 202, 268, 8});

  scan_ = new QPushButton(kScanText, this);
  scan_->setEnabled(false);
  Place(scan_, {303, 190, 50, 14});

  job_.reader = &reader_;
  job_.progress = host_.Bridge([this](int, int detail) { OnProgress(detail); });
  host_.SetOnWorkersGone([this] {
    if (std::exchange(showWhenGone_, false)) ShowTree();
  });
  connect(scan_, &QPushButton::clicked, this, &CFolderView::ToggleScan);
}

CFolderView::~CFolderView() { CloseRun(); }

void CFolderView::CloseRun() {
  host_.Close();
  showWhenGone_ = false;
  model_->SetTree(nullptr);
  job_.tree = FolderNode{};
}

void CFolderView::HandDisk(DriveRecord* disk, AppSettings*) {
  disk_ = disk;
  ResetView();
  scan_->setEnabled(host_.state() != RunState::kClosed);
}

void CFolderView::ResetView() {
  showWhenGone_ = false;
  model_->SetTree(nullptr);
  status_->clear();
  share_->clear();
  progress_->setValue(0);
}

void CFolderView::ToggleScan() {
  if (host_.running()) {
    host_.RequestStop();
    Finish();
    return;
  }
  if (!disk_ || host_.state() == RunState::kClosed) return;
  // A stopped walk's worker may still write its tree.
  host_.WaitForStoppedWorkers();
  scan_->setText(kStopText);
  ResetView();
  ResetFolderScan(job_);
  std::vector<std::string> mountPoints;
  for (const VolumeEntry& volume : disk_->volumes) mountPoints.push_back(volume.mountPoint);
  job_.volumeRoots = FolderVolumeRoots(mountPoints);
  for (const std::string& root : job_.volumeRoots) {
    uint64_t total = 0, free = 0;
    if (shell_.system && shell_.system->VolumeSpace(root, total, free) && total >= free) {
      job_.usedBytes += total - free;
    }
  }
  job_.state = kStateRunning;
  host_.Begin(RunGuard::kLock, powerSchemeSwitched_, {});
  tree_->setEnabled(false);
  showWhenGone_ = true;
  host_.StartWorker([this] { FolderScanWorker(&job_); }, WorkerPriority::kNormal);
}

void CFolderView::Finish() {
  scan_->setText(kScanText);
  host_.End();
  tree_->setEnabled(true);
}

void CFolderView::OnProgress(int detail) {
  switch (job_.state.load()) {
    case kStateRunning:
      if (detail != 0) {
        ShowError(this, QStringLiteral("没有找到文件"));
        break;
      }
      {
        const int32_t share = FolderShare(job_.totalBytes, job_.usedBytes);
        status_->setText(QString::fromStdString(FolderScanStatus(job_)));
        progress_->setValue(share);
        share_->setText(QString::fromStdString(FixedText(share / 10.0, 1) + "%"));
      }
      break;
    case kStateFailed:
      // What was counted stays, with why the walk ended early.
      status_->setText(QString::fromStdString(FolderScanStatus(job_)));
      ShowError(this, QString::fromStdString(FolderFailureText(job_.error)));
      Finish();
      break;
    case kStateCompleted:
      progress_->setValue(kShareRange);
      share_->setText(QStringLiteral("100%"));
      Finish();
      break;
    default:
      break;
  }
}

void CFolderView::ShowTree() {
  model_->SetTree(&job_.tree);
  for (int row = 0; row < model_->rowCount(); ++row) tree_->expand(model_->index(row, 0));
}

void CFolderView::AppendReport(std::string& report) {
  // Only a tree that no worker writes any more is read.
  static const FolderNode kNoTree;
  const FolderNode* shown = model_->tree();
  report += FolderUsageReport(disk_ ? disk_->model : std::string(), status_->text().toStdString(),
                              shown ? *shown : kNoTree);
}

void CFolderView::RelayoutControls() {
  MoveByGrowth(tree_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(progress_, resize.growX, resize.growY, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(status_, resize.growX, resize.growY, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(share_, resize.growX, resize.growY, GrowthMode::kFollowBottomRight, kGrowNone);
  MoveByGrowth(scan_, resize.growX, resize.growY, GrowthMode::kFollowBottomRight, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
