// The folder walk on a real tree, compared folder by folder with du.
#include "jobs/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "jobs/folder_text.h"
#include "platform/folder_reader.h"
#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

constexpr uid_t kNobody = 65534;

// The standard output of a program run with exactly these arguments.
std::string ProgramOutput(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    freopen("/dev/null", "w", stderr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string out;
  char chunk[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

// du's apparent bytes of a folder on its own filesystem, less the sizes of
// the folders themselves, which du counts and the walk (files only) does not.
uint64_t DuFileBytes(const std::vector<std::string>& as, const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return UINT64_MAX;
  auto run = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), as.begin(), as.end());
    return ProgramOutput(argv);
  };
  uint64_t bytes = std::stoull(run({"du", "-s", "-x", "-b", "--apparent-size", folder}));
  std::istringstream folders(run({"find", folder, "-xdev", "-type", "d", "-printf", "%D %s\\n"}));
  uint64_t device = 0, size = 0;
  while (folders >> device >> size) {
    if (device == st.st_dev) bytes -= size;
  }
  return bytes;
}

const FolderNode* Find(const FolderNode& volume, const std::vector<std::string>& rawNames) {
  const FolderNode* node = &volume;
  for (const std::string& raw : rawNames) {
    const std::string shown = VisibleName(raw);
    const FolderNode* next = nullptr;
    for (const FolderNode& child : node->children) {
      if (child.name == shown) next = &child;
    }
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

// Undone before the tree it lies in is removed.
struct ScopedMount {
  std::string point;
  ~ScopedMount() {
    if (!point.empty()) test::RunCommand("umount '" + point + "'");
  }
};

// The effective user nobody while it lives, when active.
struct ScopedNobody {
  explicit ScopedNobody(bool active) : active(active) {
    ok = !active || (setegid(kNobody) == 0 && seteuid(kNobody) == 0);
  }
  ~ScopedNobody() {
    if (active && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
  }
  bool active;
  bool ok = false;
};

TEST(FolderWalkOnDisk, TotalsPerFolderAreDuFigures) {
  test::TempTree tree;
  ASSERT_FALSE(tree.root().empty());
  const std::string deepName(60, 'd');
  std::vector<std::string> deep;
  std::string deepPath;
  for (int i = 0; i < 6; ++i) {  // over 360 characters below the root
    deep.push_back(deepName + std::to_string(i));
    deepPath += "/" + deep.back();
  }
  tree.Write("top.bin", std::string(123, 'x'));
  tree.Write("empty", "");
  tree.Write("with blank/a file", std::string(1000, 'x'));
  tree.Write("new\nline/f", std::string(2000, 'x'));
  tree.Write("bad\xff\xfe name/f", std::string(3000, 'x'));
  tree.Write("Loop/f", std::string(10, 'x'));
  tree.Link("Loop/self", ".");
  tree.Link("Loop/up", "..");
  tree.Write("locked/secret", std::string(5000, 'x'));
  tree.Write("locked/inner/more", std::string(500, 'x'));
  tree.Write(deepPath.substr(1) + "/bottom", std::string(6000, 'x'));
  tree.Write("mounted/hidden-below", std::string(50, 'x'));
  ASSERT_GT(tree.root().size() + deepPath.size(), 260u);
  chmod(tree.root().c_str(), 0755);

  // Root reads any folder, so the unreadable one is walked as nobody.
  const bool root = geteuid() == 0;
  std::vector<std::string> as;
  if (root) as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  ScopedMount mount;
  if (root && test::RunCommand("mount -t tmpfs -o size=1m kvxwalk '" + tree.Path("mounted") + "'")) {
    mount.point = tree.Path("mounted");
    tree.Write("mounted/not walked", std::string(7000, 'x'));
  }
  chmod(tree.Path("locked").c_str(), 0);

  LinuxFolderReader reader;
  FolderScanJob job;
  job.volumeRoots = {tree.root()};
  job.reader = &reader;
  job.progress = [](int, int) {};
  job.state = kStateRunning;
  int end = kStateIdle;
  {
    ScopedNobody nobody(root);
    ASSERT_TRUE(nobody.ok);
    end = FolderScanWorker(&job);
  }
  EXPECT_EQ(end, kStateCompleted);
  ASSERT_EQ(job.tree.children.size(), 1u);
  const FolderNode& volume = job.tree.children[0];
  EXPECT_EQ(volume.name, tree.root());

  const struct {
    const char* what;
    std::vector<std::string> path;
    uint64_t fileBytes;  // what the tree holds, for a check of du itself
  } cases[] = {
      {"the volume", {}, 0},
      {"blank in the name", {"with blank"}, 1000},
      {"newline in the name", {"new\nline"}, 2000},
      {"not UTF-8", {"bad\xff\xfe name"}, 3000},
      {"symbolic-link loop: the links' own sizes", {"Loop"}, 10 + 1 + 2},
      {"unreadable", {"locked"}, 0},
      {"path over 260 characters", deep, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderNode* node = Find(volume, c.path);
    ASSERT_NE(node, nullptr);
    std::string path = tree.root();
    for (const std::string& name : c.path) path += "/" + name;
    EXPECT_TRUE(node->sizeKnown);
    EXPECT_EQ(node->totalBytes, DuFileBytes(as, path));
    if (!c.path.empty()) {
      EXPECT_EQ(node->totalBytes, c.fileBytes);
    }
  }
  EXPECT_TRUE(Find(volume, {"locked"})->children.empty());
  EXPECT_TRUE(Find(volume, {"Loop"})->children.empty());  // links are never followed
  // A mount point is a folder of the other filesystem: neither listed nor
  // walked, as du -x leaves it out (the volume's total above matches du).
  if (mount.point.empty()) {
    GTEST_LOG_(INFO) << "not root: no filesystem mounted inside";
  } else {
    EXPECT_EQ(Find(volume, {"mounted"}), nullptr);
    EXPECT_EQ(volume.totalBytes, 123u + 1000 + 2000 + 3000 + 13 + 6000);
  }
  chmod(tree.Path("locked").c_str(), 0755);
}

}  // namespace
}  // namespace kvx
