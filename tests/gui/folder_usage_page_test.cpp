#include "pages/folder_usage_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <filesystem>

#include "tests/fakes/fake_disk_system.h"
#include "tests/fakes/scoped_nobody.h"
#include "tests/fakes/temp_tree.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/screenshot.h"
#include "ui/app_settings.h"
#include "ui/message_box.h"

namespace kvx {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

// A file of that apparent size that takes no space.
void SparseFile(const std::string& path, uint64_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::resize_file((std::ofstream(path), path), size);
}

// A volume of the disk mounted at mountPoint ("" for none).
VolumeEntry Volume(const std::string& mountPoint) {
  VolumeEntry volume;
  volume.mountPoint = mountPoint;
  return volume;
}

class CFolderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUnattended(true);  // "没有找到文件" goes to standard error
    ASSERT_FALSE(tree_.root().empty());
    record_.model = "KVX TEST DISK";
    shell_.system = &system_;
    test::SizeAsTabPage(page_);
  }
  void TearDown() override { SetUnattended(false); }

  void Walk() {
    page_.HandDisk(&record_, &settings_);
    ASSERT_TRUE(page_.scanButton()->isEnabled());
    QTest::mouseClick(page_.scanButton(), Qt::LeftButton);
    EXPECT_EQ(page_.scanButton()->text(), QStringLiteral("停止"));
    EXPECT_FALSE(page_.treeView()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page_.WalkAlive() && page_.model()->tree(), 20000);
  }
  QString Cell(const QModelIndex& parent, int row, int column) {
    return page_.model()->index(row, column, parent).data().toString();
  }

  test::TempTree tree_;
  test::FakeDiskSystem system_;
  DriveRecord record_;
  AppSettings settings_;
  ShellState shell_;
  CFolderView page_{shell_, kResizeFolderUsage};
};

TEST_F(CFolderViewTest, WalkShowsSizesTintsShareAndReport) {
  tree_.Write("apps/a", std::string(1024, 'x'));
  tree_.Write("apps/b", std::string(512, 'x'));
  SparseFile(tree_.Path("Boot/kernel"), 15 << 20);
  tree_.MakeDir("cache");
  SparseFile(tree_.Path("gig/exact"), 1'000'000'000);
  SparseFile(tree_.Path("Movies/film"), 200 * kGiB);
  const uint64_t total = 1536 + (15 << 20) + 1'000'000'000 + 200 * kGiB;
  record_.volumes = {Volume(tree_.root())};
  system_.space[tree_.root()] = {2 * total, total};  // everything in use is found

  page_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
  Walk();
  EXPECT_EQ(page_.scanButton()->text(), QStringLiteral("扫描"));
  EXPECT_TRUE(page_.treeView()->isEnabled());
  EXPECT_EQ(page_.statusLabel()->text(), QStringLiteral("201 GB，5 个文件，5 个文件夹"));
  EXPECT_EQ(page_.shareLabel()->text(), QStringLiteral("100%"));
  EXPECT_EQ(page_.progressBar()->value(), 1000);

  FolderTreeModel& model = *page_.model();
  ASSERT_EQ(model.rowCount(), 1);
  const QModelIndex volume = model.index(0, 0);
  EXPECT_EQ(Cell({}, 0, 0), QString::fromStdString(tree_.root()));
  EXPECT_TRUE(page_.treeView()->isExpanded(volume));
  const struct {
    const char* name;
    const char* size;
    QColor tint;
  } rows[] = {
      {"apps", "1.50 KB", QColor(0xE0, 0xFF, 0xE0)},
      {"Boot", "15.0 MB", QColor(0xE0, 0xFF, 0xE0)},
      {"cache", "0", QColor(0xE0, 0xFF, 0xE0)},
      {"gig", "954 MB", QColor(0xFF, 0xFF, 0xE0)},
      {"Movies", "200 GB", QColor(0xFF, 0xE0, 0xE0)},
  };
  ASSERT_EQ(model.rowCount(volume), static_cast<int>(std::size(rows)));
  for (int i = 0; i < model.rowCount(volume); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(Cell(volume, i, 0), QString::fromUtf8(rows[i].name));
    EXPECT_EQ(Cell(volume, i, 1), QString::fromUtf8(rows[i].size));
    for (int column : {0, 1}) {
      EXPECT_EQ(model.index(i, column, volume).data(Qt::BackgroundRole).value<QColor>(),
                rows[i].tint);
    }
  }
  EXPECT_FALSE(model.index(0, 0, volume).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QStringLiteral("文件夹"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole), QStringLiteral("大小"));
  EXPECT_EQ(page_.treeView()->header()->sectionSize(0), 400);
  EXPECT_EQ(page_.treeView()->header()->sectionSize(1), 80);

  page_.treeView()->setCurrentIndex(model.index(3, 0, volume));
  test::SaveScreenshot(page_.grab().toImage(), QStringLiteral("folder_usage_after_walk"));

  std::string report;
  page_.AppendReport(report);
  EXPECT_EQ(report, "Korvex Pro: KVX TEST DISK 文件夹占用率\r\n\r\n"
                    "201 GB，5 个文件，5 个文件夹\r\n\r\n" + tree_.root() + "\t201 GB\r\n"
                    " apps\t1.50 KB\r\n Boot\t15.0 MB\r\n cache\t0\r\n gig\t954 MB\r\n"
                    " Movies\t200 GB\r\n");

  // A new disk clears the view.
  page_.HandDisk(&record_, &settings_);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_TRUE(page_.statusLabel()->text().isEmpty());
  EXPECT_EQ(page_.progressBar()->value(), 0);
}

TEST_F(CFolderViewTest, NoFilesFoundIsSaidAndTheVolumeKeepsItsZero) {
  tree_.MakeDir("empty/inside");
  record_.volumes = {Volume(tree_.Path("empty")), Volume("")};
  testing::internal::CaptureStderr();
  Walk();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("没有找到文件"), std::string::npos);
  ASSERT_EQ(page_.model()->rowCount(), 1);  // the unmounted volume has no root to walk
  EXPECT_EQ(Cell({}, 0, 1), QStringLiteral("0"));
  EXPECT_EQ(page_.shareLabel()->text(), QStringLiteral("100%"));
}

TEST_F(CFolderViewTest, AnUnreadableFolderIsMarkedInTheTreeStatusAndReport) {
  tree_.Write("apps/a", std::string(1024, 'x'));
  tree_.Write("locked/secret", std::string(5000, 'x'));
  tree_.MakeDir("zeta");
  chmod(tree_.root().c_str(), 0755);
  chmod(tree_.Path("locked").c_str(), 0);
  record_.volumes = {Volume(tree_.root())};
  page_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
  {
    // Root reads any folder, so the walk runs as nobody.
    test::ScopedNobody nobody(geteuid() == 0);
    ASSERT_TRUE(nobody.ok());
    Walk();
  }
  chmod(tree_.Path("locked").c_str(), 0755);
  const QString status = QStringLiteral("1.00 KB，1 个文件，3 个文件夹，1 个文件夹无法读取");
  EXPECT_EQ(page_.statusLabel()->text(), status);
  const QModelIndex volume = page_.model()->index(0, 0);
  ASSERT_EQ(page_.model()->rowCount(volume), 3);
  EXPECT_EQ(Cell(volume, 0, 1), QStringLiteral("1.00 KB"));
  EXPECT_EQ(Cell(volume, 1, 0), QStringLiteral("locked"));
  EXPECT_EQ(Cell(volume, 1, 1), QStringLiteral("无法读取"));
  EXPECT_EQ(Cell(volume, 2, 1), QStringLiteral("0"));

  page_.treeView()->setCurrentIndex(page_.model()->index(1, 0, volume));
  test::SaveScreenshot(page_.grab().toImage(), QStringLiteral("folder_usage_unreadable"));
  std::string report;
  page_.AppendReport(report);
  EXPECT_EQ(report, "Korvex Pro: KVX TEST DISK 文件夹占用率\r\n\r\n" + status.toStdString() +
                        "\r\n\r\n" + tree_.root() + "\t1.00 KB\r\n"
                        " apps\t1.00 KB\r\n locked\t无法读取\r\n zeta\t0\r\n");
}

// Allows the process one more descriptor while it lives: the lowest free one.
class ScopedOneMoreDescriptor {
 public:
  ScopedOneMoreDescriptor() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowestFree = fcntl(0, F_DUPFD_CLOEXEC, 0);
    close(lowestFree);
    struct rlimit one = saved_;
    one.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ok_ = lowestFree >= 0 && setrlimit(RLIMIT_NOFILE, &one) == 0;
  }
  ~ScopedOneMoreDescriptor() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

TEST_F(CFolderViewTest, RunningOutOfDescriptorsEndsTheWalkUnfinishedAndSaysSo) {
#ifdef KVX_SANITIZE
  GTEST_SKIP() << "the sanitizers check memory through descriptors of their own, which the "
                  "limit takes away (the walk under a limit runs in the unit and disk tests)";
#endif
  tree_.Write("a/b/file", std::string(10, 'x'));
  record_.volumes = {Volume(tree_.root())};
  testing::internal::CaptureStderr();
  {
    // The root opens; its sub-folder finds no descriptor left.
    ScopedOneMoreDescriptor limit;
    ASSERT_TRUE(limit.ok());
    Walk();
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("扫描未完成：打开的文件过多"), std::string::npos);
  EXPECT_EQ(page_.statusLabel()->text(),
            QStringLiteral("0，0 个文件，1 个文件夹，扫描未完成：打开的文件过多"));
  EXPECT_NE(page_.shareLabel()->text(), QStringLiteral("100%"));
  EXPECT_EQ(page_.scanButton()->text(), QStringLiteral("扫描"));
  EXPECT_TRUE(page_.treeView()->isEnabled());
  EXPECT_EQ(Cell({}, 0, 1), QString());  // the volume's size is not known
}

TEST_F(CFolderViewTest, StopReturnsToIdleAtTheClick) {
  for (int i = 0; i < 2000; ++i) tree_.MakeDir("f" + std::to_string(i) + "/g");
  record_.volumes = {Volume(tree_.root())};
  page_.HandDisk(&record_, &settings_);
  QTest::mouseClick(page_.scanButton(), Qt::LeftButton);
  QTest::mouseClick(page_.scanButton(), Qt::LeftButton);
  EXPECT_EQ(page_.scanButton()->text(), QStringLiteral("扫描"));
  EXPECT_TRUE(page_.treeView()->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(!page_.WalkAlive() && page_.model()->tree(), 20000);
  // Walked again from the start after a stop.
  Walk();
  EXPECT_EQ(page_.model()->rowCount(page_.model()->index(0, 0)), 2000);
}

TEST(FolderTreeModelTest, AMillionFoldersShowWithoutStalling) {
  UsageNode tree;
  UsageNode& volume = tree.children.emplace_back();
  volume.name = "/big";
  volume.children.resize(1'000'000);
  for (size_t i = 0; i < volume.children.size(); ++i) {
    UsageNode& f = volume.children[i];
    f.name = "folder " + std::to_string(i);
    f.parent = &volume;
    f.row = static_cast<int32_t>(i);
    f.bytes = i;
    f.sizeKnown = true;
  }
  FolderTreeModel model;
  QTreeView view;
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.resize(700, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QElapsedTimer clock;
  clock.start();
  model.SetTree(&tree);
  view.expand(model.index(0, 0));
  view.scrollToBottom();
  QApplication::processEvents();
  view.grab();
  const qint64 ms = clock.elapsed();
  std::printf("a million folders shown and scrolled in %lld ms\n", static_cast<long long>(ms));
  EXPECT_LT(ms, 3000);
  EXPECT_EQ(model.index(999'999, 1, model.index(0, 0)).data().toString(), QStringLiteral("977 KB"));
}

}  // namespace
}  // namespace kvx
