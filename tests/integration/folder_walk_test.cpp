// The folder walk on a real tree, compared folder by folder with du.
#include "jobs/folder_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_reader.h"
#include "tests/fakes/scoped_nobody.h"
#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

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

// The walk of roots to its end.
RunOutcome<UsageTree> WalkAll(std::vector<std::string> roots) {
  LinuxFolderReader reader;
  UsageRequest request;
  request.roots = std::move(roots);
  request.reader = &reader;
  RunFeed<UsageCounts> feed({}, {});
  return RunUsage(request, feed);
}

const UsageNode* Find(const UsageNode& volume, const std::vector<std::string>& rawNames) {
  const UsageNode* node = &volume;
  for (const std::string& raw : rawNames) {
    const UsageNode* next = nullptr;
    for (const UsageNode& child : node->children) {
      if (child.name == raw) next = &child;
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
  tree.Write("searchless/seen but not stated", std::string(700, 'x'));
  tree.Write(deepPath.substr(1) + "/bottom", std::string(6000, 'x'));
  tree.Write("mounted/hidden-below", std::string(50, 'x'));
  ASSERT_GT(tree.root().size() + deepPath.size(), 260u);
  chmod(tree.root().c_str(), 0755);

  // Root reads any folder, so the unreadable one is walked as nobody.
  const bool root = geteuid() == 0;
  std::vector<std::string> as;
  const std::string nobodyId = std::to_string(test::ScopedNobody::kNobody);
  if (root) as = {"setpriv", "--reuid=" + nobodyId, "--regid=" + nobodyId, "--clear-groups"};
  ScopedMount mount;
  if (root && test::RunCommand("mount -t tmpfs -o size=1m kvxwalk '" + tree.Path("mounted") + "'")) {
    mount.point = tree.Path("mounted");
    tree.Write("mounted/not walked", std::string(7000, 'x'));
  }
  chmod(tree.Path("locked").c_str(), 0);
  chmod(tree.Path("searchless").c_str(), 0444);

  RunOutcome<UsageTree> walked;
  {
    test::ScopedNobody nobody(root);
    ASSERT_TRUE(nobody.ok());
    walked = WalkAll({tree.root()});
  }
  EXPECT_EQ(walked.end, RunEnd::kCompleted);
  EXPECT_EQ(walked.result.totals.unreadableFolders, 2);
  ASSERT_EQ(walked.result.top.children.size(), 1u);
  const UsageNode& volume = walked.result.top.children[0];
  EXPECT_EQ(volume.name, tree.root());

  const struct {
    const char* what;
    std::vector<std::string> path;
    uint64_t fileBytes;  // what the tree holds, for a check of du itself
    bool unreadable;
  } cases[] = {
      {"the volume", {}, 0, false},
      {"blank in the name", {"with blank"}, 1000, false},
      {"newline in the name", {"new\nline"}, 2000, false},
      {"not UTF-8", {"bad\xff\xfe name"}, 3000, false},
      {"symbolic-link loop: the links' own sizes", {"Loop"}, 10 + 1 + 2, false},
      {"unreadable", {"locked"}, 0, true},
      {"names readable, entries not", {"searchless"}, 0, true},
      {"path over 260 characters", deep, 6000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const UsageNode* node = Find(volume, c.path);
    ASSERT_NE(node, nullptr);
    std::string path = tree.root();
    for (const std::string& name : c.path) path += "/" + name;
    EXPECT_TRUE(node->sizeKnown);
    EXPECT_EQ(node->unreadable, c.unreadable);
    EXPECT_EQ(node->bytes, DuFileBytes(as, path));
    if (!c.path.empty()) {
      EXPECT_EQ(node->bytes, c.fileBytes);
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
    EXPECT_EQ(volume.bytes, 123u + 1000 + 2000 + 3000 + 13 + 6000);
  }
  chmod(tree.Path("locked").c_str(), 0755);
  chmod(tree.Path("searchless").c_str(), 0755);
}

// A chain of levels folders "d" below root, each holding a file "f" of
// (level % 97 + 1) bytes and every tenth a leaf folder "z" beside the next
// "d"; made through openat, since its paths outgrow PATH_MAX.
bool MakeDeepChain(const std::string& root, int levels) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && fd >= 0; ++level) {
    const std::string bytes(static_cast<size_t>(level % 97 + 1), 'x');
    const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        file >= 0 && write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (file >= 0) close(file);
    const bool made =
        (level % 10 != 0 || mkdirat(fd, "z", 0755) == 0) && mkdirat(fd, "d", 0755) == 0;
    const int next = written && made ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Removes a tree deeper than std::filesystem can remove (its paths are too long).
struct ScopedRemoval {
  std::string path;
  ~ScopedRemoval() { test::RunCommand("rm -rf '" + path + "'"); }
};

struct WalkCounts {
  RunEnd end = RunEnd::kFailed;
  int64_t files = 0, folders = 0, unreadable = 0;
  uint64_t bytes = 0;
};

// The walk of root in a child process allowed limit open descriptors.
WalkCounts WalkUnderLimit(const std::string& root, rlim_t limit) {
  WalkCounts counts;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return counts;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const struct rlimit few {limit, limit};
    if (setrlimit(RLIMIT_NOFILE, &few) == 0) {
      const RunOutcome<UsageTree> walked = WalkAll({root});
      counts.end = walked.end;
      counts.files = walked.result.totals.files;
      counts.folders = walked.result.totals.folders;
      counts.unreadable = walked.result.totals.unreadableFolders;
      counts.bytes = walked.result.totals.bytes;
    }
    _exit(write(pipeFds[1], &counts, sizeof counts) == sizeof counts ? 0 : 1);
  }
  close(pipeFds[1]);
  if (read(pipeFds[0], &counts, sizeof counts) != sizeof counts) counts = WalkCounts{};
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return counts;
}

// find's count of the entries of a folder's filesystem matching test, the folder included.
int64_t FindCount(const std::string& folder, const std::string& test) {
  return std::stoll(
      test::CommandOutput("find '" + folder + "' -xdev " + test + " -printf x 2>/dev/null | wc -c"));
}

TEST(FolderWalkOnDisk, ThreeThousandLevelsUnderAFewDescriptorsAreAllCounted) {
  constexpr int kLevels = 3000;
  test::TempTree tree;
  ASSERT_FALSE(tree.root().empty());
  ScopedRemoval removal{tree.root()};
  ASSERT_TRUE(MakeDeepChain(tree.root(), kLevels));
  const int64_t files = FindCount(tree.root(), "! -type d");
  const int64_t folders = FindCount(tree.root(), "-type d") - 1;
  const uint64_t bytes = DuFileBytes({}, tree.root());
  ASSERT_EQ(files, kLevels);
  ASSERT_EQ(folders, kLevels + kLevels / 10);

  for (const rlim_t limit : {rlim_t{256}, rlim_t{16}}) {
    SCOPED_TRACE(limit);
    const WalkCounts counts = WalkUnderLimit(tree.root(), limit);
    EXPECT_EQ(counts.end, RunEnd::kCompleted);
    EXPECT_EQ(counts.files, files);
    EXPECT_EQ(counts.folders, folders);
    EXPECT_EQ(counts.bytes, bytes);
    EXPECT_EQ(counts.unreadable, 0);
  }
}

// A volume of its own with a bind mount of one of its folders inside it,
// files with several links and a folder whose listing even root cannot read:
// its block is overwritten after mkfs, so the kernel refuses it as corrupt
// (EBADMSG or EUCLEAN), which no permission check can override.
TEST(FolderWalkOnDisk, BindMountsHardLinksAndACorruptFolderAgainstDu) {
  KVX_ATTACH_LOOP(loop, 64ull << 20);
  const std::string staging = loop.dir() + "/staging";
  const auto put = [&](const std::string& relative, size_t bytes) {
    const std::filesystem::path path = staging + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
  };
  const auto hardLink = [&](const std::string& from, const std::string& to) {
    const std::filesystem::path path = staging + "/" + to;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_hard_link(staging + "/" + from, path);
  };
  put("top", 7);
  put("src/f", 1000);
  std::filesystem::create_directories(staging + "/tree/bound");
  put("links/a/one", 2000);
  hardLink("links/a/one", "links/b/two");
  put("links/c/three", 300);
  hardLink("links/c/three", "links/c/three again");
  hardLink("links/c/three", "links/c/three once more");
  put("broken/hidden", 5000);
  put("broken/sub/deeper", 6000);
  ASSERT_TRUE(test::RunCommand("mkfs.ext4 -q -F -b 4096 -e continue -d '" + staging + "' " +
                               loop.device()));
  const std::string block =
      test::CommandOutput("debugfs -R 'blocks /broken' " + loop.device() + " 2>/dev/null");
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(test::RunCommand("dd if=/dev/zero of=" + loop.device() + " bs=4096 count=1 seek=" +
                               block + " conv=notrunc,fsync status=none"));
  const std::string volume = loop.Mount(loop.device());
  ASSERT_FALSE(volume.empty());
  ScopedMount bind;
  ASSERT_TRUE(test::RunCommand("mount --bind '" + volume + "/src' '" + volume + "/tree/bound'"));
  bind.point = volume + "/tree/bound";
  // du -x crosses a bind mount of its own filesystem (one device number): the
  // bound folder's 1000 bytes count twice there.
  const uint64_t duBound = DuFileBytes({}, volume);

  const RunOutcome<UsageTree> walked = WalkAll({volume});
  EXPECT_EQ(walked.end, RunEnd::kCompleted);
  ASSERT_EQ(walked.result.top.children.size(), 1u);
  const UsageNode& root = walked.result.top.children[0];

  // Figures of du and find with the bind mount undone, where they see what the walk sees.
  ASSERT_TRUE(test::RunCommand("umount '" + bind.point + "'"));
  bind.point.clear();
  EXPECT_EQ(duBound, DuFileBytes({}, volume) + 1000);
  const struct {
    const char* what;
    std::vector<std::string> path;
    uint64_t fileBytes;
    bool unreadable;
  } cases[] = {
      {"the volume", {}, 7 + 1000 + 2000 + 300, false},
      {"the bind mount is left out", {"tree"}, 0, false},
      {"links counted once", {"links"}, 2000 + 300, false},
      {"three links in one folder", {"links", "c"}, 300, false},
      {"corrupt folder", {"broken"}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const UsageNode* node = Find(root, c.path);
    ASSERT_NE(node, nullptr);
    std::string path = volume;
    for (const std::string& name : c.path) path += "/" + name;
    EXPECT_TRUE(node->sizeKnown);
    EXPECT_EQ(node->unreadable, c.unreadable);
    EXPECT_EQ(node->bytes, DuFileBytes({}, path));
    EXPECT_EQ(node->bytes, c.fileBytes);
  }
  EXPECT_TRUE(Find(root, {"tree"})->children.empty());
  EXPECT_TRUE(Find(root, {"broken"})->children.empty());
  EXPECT_EQ(walked.result.totals.unreadableFolders, 1);
  EXPECT_EQ(walked.result.totals.bytes, root.bytes);
  // One file per inode, as du counts them; find sees no file in the corrupt folder either.
  EXPECT_EQ(walked.result.totals.files, std::stoll(test::CommandOutput(
                               "find '" + volume + "' -xdev ! -type d -printf '%i\\n' 2>/dev/null"
                               " | sort -u | wc -l")));
  // find counts the volume's root and the bind mount's point, which the walk leaves out.
  EXPECT_EQ(walked.result.totals.folders, FindCount(volume, "-type d") - 2);
}

}  // namespace
}  // namespace kvx
