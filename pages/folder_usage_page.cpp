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
#include "jobs/folder_walk.h"
#include "text/number_text.h"
#include "ui/dialog_layout.h"
#include "ui/translation.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
constexpr int kFolderColumnWidth = 400;
constexpr int kSizeColumnWidth = 80;
constexpr int kShareRange = 1000;

const char* const kScanText = QT_TRANSLATE_NOOP("kvx::CFolderView", "扫描");
const char* const kStopText = QT_TRANSLATE_NOOP("kvx::CFolderView", "停止");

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

void FolderTreeModel::SetTree(const UsageNode* tree) {
  beginResetModel();
  tree_ = tree;
  endResetModel();
}

const UsageNode* FolderTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<const UsageNode*>(index.internalPointer()) : tree_;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const UsageNode* node = NodeOf(parent);
  if (!node || row < 0 || column < 0 || column > 1 ||
      static_cast<size_t>(row) >= node->children.size()) {
    return {};
  }
  return createIndex(row, column, const_cast<UsageNode*>(&node->children[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const UsageNode* up = NodeOf(child)->parent;
  if (!up || up == tree_) return {};
  return createIndex(up->row, 0, const_cast<UsageNode*>(up));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const UsageNode* node = NodeOf(parent);
  return node ? static_cast<int>(node->children.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const UsageNode* node = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return UiText(VisibleName(node->name));
      return QString::fromStdString(FolderSizeCell(*node, UiWording));
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(folderIcon_) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole:
      // Both cells of a folder whose size is known take its tint.
      return node->sizeKnown ? QVariant(ToQColor(FolderRowColor(node->bytes))) : QVariant();
    default:
      return {};
  }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return section == 0 ? tr("文件夹") : tr("大小");
  if (role == Qt::TextAlignmentRole && section == 1) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

CFolderView::CFolderView(ShellState& shell, uint32_t resizeBit, QWidget* parent)
    : CDiskPage(shell, resizeBit, parent),
      host_(this, [this](bool running) {
        scan_->setText(running ? tr(kStopText) : tr(kScanText));
        tree_->setEnabled(!running);
      }) {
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

  scan_ = new QPushButton(tr(kScanText), this);
  scan_->setEnabled(false);
  Place(scan_, {303, 190, 50, 14});

  connect(scan_, &QPushButton::clicked, this, &CFolderView::ToggleScan);
}

CFolderView::~CFolderView() { CloseRun(); }

void CFolderView::CloseRun() {
  host_.Close();
  model_->SetTree(nullptr);
  result_ = UsageTree{};
}

void CFolderView::HandDisk(DriveRecord* disk, AppSettings*) {
  disk_ = disk;
  ResetView();
  result_ = UsageTree{};
  if (disk_) result_.model = disk_->model;
  scan_->setEnabled(host_.state() != RunState::kClosed);
}

void CFolderView::ResetView() {
  model_->SetTree(nullptr);
  status_->clear();
  share_->clear();
  progress_->setValue(0);
}

void CFolderView::ToggleScan() {
  if (host_.running()) {
    host_.StopRun();
    return;
  }
  if (!disk_ || host_.state() == RunState::kClosed) return;
  UsageRequest request;
  std::vector<std::string> mountPoints;
  for (const VolumeEntry& volume : disk_->volumes) mountPoints.push_back(volume.mountPoint);
  request.roots = FolderVolumeRoots(mountPoints);
  request.reader = &reader_;
  request.model = disk_->model;
  for (const std::string& root : request.roots) {
    uint64_t total = 0, free = 0;
    if (shell_.system && shell_.system->VolumeSpace(root, total, free) && total >= free) {
      request.usedBytes += total - free;
    }
  }
  // Handles the last walk's outcome, if it is still on its way, first.
  if (!host_.BeginRun(RunGuard::kLock, powerSchemeSwitched_, {})) return;
  // The view lets go of the last tree before the result is replaced.
  ResetView();
  result_ = UsageTree{};
  result_.model = request.model;
  result_.roots = request.roots;
  result_.usedBytes = request.usedBytes;
  host_.Run<UsageCounts, UsageTree>(
      // The page's reader serves one walk at a time: BeginRun waited for the last.
      [request](RunFeed<UsageCounts>& feed) { return RunUsage(request, feed); },
      [this](UsageCounts counts) {
        result_.totals = counts;
        ShowCounts(counts);
      },
      [this](RunOutcome<UsageTree> outcome) { OnEnd(std::move(outcome)); }, WorkerPriority::kNormal);
}

void CFolderView::ShowCounts(const UsageCounts& counts) {
  const int32_t share = FolderShare(counts.bytes, result_.usedBytes);
  status_->setText(QString::fromStdString(FolderScanStatus(result_, UiWording)));
  progress_->setValue(share);
  share_->setText(UiText(FixedText(share / 10.0, 1) + "%"));
}

void CFolderView::OnEnd(RunOutcome<UsageTree> outcome) {
  model_->SetTree(nullptr);
  result_ = std::move(outcome.result);
  ShowTree();
  switch (outcome.end) {
    case RunEnd::kCompleted:
      status_->setText(QString::fromStdString(FolderScanStatus(result_, UiWording)));
      progress_->setValue(kShareRange);
      share_->setText(QStringLiteral("100%"));
      if (result_.totals.bytes == 0) ShowError(this, tr("没有找到文件"));
      break;
    case RunEnd::kFailed:
      // What was counted stays, with why the walk ended early.
      status_->setText(QString::fromStdString(FolderScanStatus(result_, UiWording)));
      ShowError(this, QString::fromStdString(FolderFailureText(result_.failure, UiWording)));
      break;
    default:
      break;
  }
}

void CFolderView::ShowTree() {
  model_->SetTree(&result_.top);
  for (int row = 0; row < model_->rowCount(); ++row) tree_->expand(model_->index(row, 0));
}

void CFolderView::AppendReport(std::string& report) const { report += TextReport(result_); }

void CFolderView::RelayoutControls() {
  MoveByGrowth(tree_, resize.growX, resize.growY, GrowthMode::kStay, kGrowWidth | kGrowHeight);
  MoveByGrowth(progress_, resize.growX, resize.growY, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(status_, resize.growX, resize.growY, GrowthMode::kFollowBottom, kGrowWidth);
  MoveByGrowth(share_, resize.growX, resize.growY, GrowthMode::kFollowBottomRight, kGrowNone);
  MoveByGrowth(scan_, resize.growX, resize.growY, GrowthMode::kFollowBottomRight, kGrowNone);
  TakeGrowth();
}

}  // namespace kvx
