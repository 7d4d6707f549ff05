// The Folder Usage tab: the sizes of the folders on the selected disk's
// mounted volumes as a two-column tree, with the walk's status and share.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <string>

#include "disk/drive_record.h"
#include "jobs/folder_usage_result.h"
#include "jobs/run_host.h"
#include "platform/folder_reader.h"
#include "ui/disk_page.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace kvx {

// The walked node tree as folder and size columns; rows are made by the
// view as it needs them, so a million folders cost no item objects.
class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit FolderTreeModel(QObject* parent = nullptr);

  // Shows tree (its children are the top rows); null shows nothing.
  void SetTree(const UsageNode* tree);
  const UsageNode* tree() const { return tree_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const UsageNode* NodeOf(const QModelIndex& index) const;

  const UsageNode* tree_ = nullptr;
  QIcon folderIcon_;
};

class CFolderView : public CDiskPage {
  Q_OBJECT

 public:
  CFolderView(ShellState& shell, uint32_t resizeBit, QWidget* parent = nullptr);
  // CloseRun first.
  ~CFolderView() override;

  // Clears the tree and the texts for the new disk.
  void HandDisk(DriveRecord* disk, AppSettings* settings) override;
  void CloseRun() override;
  // Appends the text report of the page's result (the page table's text serializer).
  void AppendReport(std::string& report) const;
  void RelayoutControls() override;

  // The scan button's click: starts a walk, or stops the running one. Not
  // StartRun: "/START" starts no walk.
  void ToggleScan();

  QPushButton* scanButton() const { return scan_; }
  QTreeView* treeView() const { return tree_; }
  FolderTreeModel* model() const { return model_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* shareLabel() const { return share_; }
  QProgressBar* progressBar() const { return progress_; }
  // Whether a walk's worker is still alive (a stopped one until it answered).
  bool WalkAlive() const { return host_.WorkerAlive(); }
  // The last walk's result; while one goes on, its counts without a tree.
  const UsageTree& result() const { return result_; }

 private:
  void ResetView();
  void ShowCounts(const UsageCounts& counts);
  void OnEnd(RunOutcome<UsageTree> outcome);
  // The walked tree into the view, its volumes expanded.
  void ShowTree();

  DriveRecord* disk_ = nullptr;
  QTreeView* tree_ = nullptr;
  FolderTreeModel* model_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* share_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* scan_ = nullptr;
  LinuxFolderReader reader_;
  UsageTree result_;
  bool powerSchemeSwitched_ = false;
  // After what its workers use: destroyed first.
  RunHost host_;
};

}  // namespace kvx
