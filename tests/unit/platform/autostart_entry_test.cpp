#include "platform/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryFile = "config/autostart/korvexpro.desktop";
constexpr const char* kLauncher = "/usr/bin/korvexpro-launch";

// The command a desktop environment runs for an Exec= value, decoded by the
// Desktop Entry rules: string escapes, then quoting, then "%%".
std::vector<std::string> DecodeExec(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char next = value[++i];
    text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  std::vector<std::string> argv;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      word += text[++i];
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) argv.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      word += '%';
      ++i;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) argv.push_back(word);
  return argv;
}

std::string ExecLine(const std::string& path) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return {};
}

int ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(e.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Owner {
  uid_t uid;
  gid_t gid;
  int mode;
};
Owner OwnerOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {0, 0, -1};
  return {st.st_uid, st.st_gid, static_cast<int>(st.st_mode & 07777)};
}

// An entry of the test's own user whose config folder is tree/config.
StartupEntry EntryIn(const test::TempTree& tree, const std::string& launcher = kLauncher) {
  return {tree.Path("config"), getuid(), getgid(), launcher};
}

std::string ValidatorOutput(const std::string& path) {
  return test::CommandOutput("desktop-file-validate '" + path + "' 2>&1; echo \"exit $?\"");
}

TEST(StartupEntry, TheInvokingUserIsPkexecsThenSudosThenOurs) {
  struct Case {
    const char* pkexec;
    const char* sudo;
    uid_t expected;
  };
  const Case cases[] = {
      {"1000", "1001", 1000}, {nullptr, "1001", 1001}, {nullptr, nullptr, 7},
      {"", "1001", 1001},     {"10x", nullptr, 7},     {"-5", "abc", 7},
      {"99999999999999", nullptr, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pkexec ? c.pkexec : "-") + " " + (c.sudo ? c.sudo : "-"));
    EXPECT_EQ(c.expected, InvokingUid(c.pkexec, c.sudo, 7));
  }
}

TEST(StartupEntry, TheConfigFolderIsTheInvokingUsersOwn) {
  const AccountLookup accounts = [](uid_t uid) -> std::optional<UserAccount> {
    if (uid == 4242) return UserAccount{"/home/alice", 4343};
    if (uid == 4244) return UserAccount{"relative/home", 1};
    return std::nullopt;
  };
  const StartupEntry alice = UserStartupEntry(4242, accounts, kLauncher, "/root/.config-of-root");
  EXPECT_EQ("/home/alice/.config", alice.configHome);
  EXPECT_EQ(4242u, alice.uid);
  EXPECT_EQ(4343u, alice.gid);
  EXPECT_EQ("/home/alice/.config/autostart/korvexpro.desktop", StartupEntryPath(alice));
  // The process's own user keeps its XDG_CONFIG_HOME.
  const AccountLookup self = [](uid_t) { return std::optional<UserAccount>(UserAccount{"/home/me", 5}); };
  EXPECT_EQ("/xdg/conf", UserStartupEntry(getuid(), self, kLauncher, "/xdg/conf").configHome);
  EXPECT_EQ("/home/me/.config", UserStartupEntry(getuid(), self, kLauncher, "xdg/conf").configHome);
  // An unknown account has no entry to write.
  for (const uid_t uid : {uid_t{4243}, uid_t{4244}}) {
    SCOPED_TRACE(uid);
    const StartupEntry unknown = UserStartupEntry(uid, accounts, kLauncher, nullptr);
    EXPECT_EQ("", unknown.configHome);
    errno = 0;
    EXPECT_FALSE(AddStartupEntry(unknown));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_FALSE(IsStartupEntryPresent(unknown));
  }
}

// What pkexec hands a root program of alice's: her entry, made as her.
TEST(StartupEntry, WrittenForAFakeInvokingUserWithHerOwnership) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  test::TempTree tree;
  constexpr uid_t kAlice = 4242;
  constexpr gid_t kAliceGroup = 4343;
  tree.MakeDir("home/alice");
  ASSERT_EQ(0, chmod(tree.root().c_str(), 0711));
  ASSERT_EQ(0, chmod(tree.Path("home").c_str(), 0755));
  ASSERT_EQ(0, chown(tree.Path("home/alice").c_str(), kAlice, kAliceGroup));
  const AccountLookup accounts = [&](uid_t uid) -> std::optional<UserAccount> {
    if (uid == kAlice) return UserAccount{tree.Path("home/alice"), kAliceGroup};
    return std::nullopt;
  };
  const StartupEntry entry =
      UserStartupEntry(InvokingUid("4242", nullptr, 0), accounts, kLauncher, "/root/.config");
  const std::string path = tree.Path("home/alice/.config/autostart/korvexpro.desktop");
  ASSERT_EQ(path, StartupEntryPath(entry));

  ASSERT_TRUE(AddStartupEntry(entry));
  EXPECT_TRUE(IsStartupEntryPresent(entry));
  for (const std::string& made : {tree.Path("home/alice/.config"), tree.Path("home/alice/.config/autostart")}) {
    SCOPED_TRACE(made);
    const Owner owner = OwnerOf(made);
    EXPECT_EQ(kAlice, owner.uid);
    EXPECT_EQ(kAliceGroup, owner.gid);
    EXPECT_EQ(0700, owner.mode);
  }
  const Owner file = OwnerOf(path);
  EXPECT_EQ(kAlice, file.uid);
  EXPECT_EQ(kAliceGroup, file.gid);
  EXPECT_EQ(0644, file.mode);
  EXPECT_EQ((std::vector<std::string>{kLauncher, "/MINIMIZE"}), DecodeExec(ExecLine(path)));
  EXPECT_EQ("exit 0\n", ValidatorOutput(path) + "\n");
  // Nothing outside her home.
  EXPECT_EQ((std::vector<std::string>{"home", "home/alice", "home/alice/.config",
                                      "home/alice/.config/autostart",
                                      "home/alice/.config/autostart/korvexpro.desktop"}),
            FilesUnder(tree.root()));

  EXPECT_TRUE(RemoveStartupEntry(entry));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(IsStartupEntryPresent(entry));
}

// Her link to a folder only root may write is not a way for her to write there.
TEST(StartupEntry, TheUsersLinkLeadsNowhereSheCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  test::TempTree tree;
  tree.MakeDir("home/alice/.config");
  tree.MakeDir("etc/xdg/autostart");
  ASSERT_EQ(0, chmod(tree.root().c_str(), 0711));
  for (const char* folder : {"home/alice", "home/alice/.config"})
    ASSERT_EQ(0, chown(tree.Path(folder).c_str(), 4242, 4343));
  tree.Link("home/alice/.config/autostart", tree.Path("etc/xdg/autostart"));
  const StartupEntry entry{tree.Path("home/alice/.config"), 4242, 4343, kLauncher};
  errno = 0;
  EXPECT_FALSE(AddStartupEntry(entry));
  EXPECT_EQ(EACCES, errno);
  EXPECT_TRUE(fs::is_empty(tree.Path("etc/xdg/autostart")));
}

TEST(StartupEntry, AddPresentRemove) {
  test::TempTree tree;
  const StartupEntry entry = EntryIn(tree);
  EXPECT_EQ(tree.Path(kEntryFile), StartupEntryPath(entry));
  EXPECT_FALSE(IsStartupEntryPresent(entry));

  const mode_t oldMask = umask(077);
  const bool added = AddStartupEntry(entry);
  umask(oldMask);
  ASSERT_TRUE(added);
  EXPECT_TRUE(IsStartupEntryPresent(entry));
  EXPECT_EQ(0644, ModeOf(tree.Path(kEntryFile)));
  EXPECT_EQ((std::vector<std::string>{"config", "config/autostart", kEntryFile}), FilesUnder(tree.root()));
  EXPECT_EQ("exit 0\n", ValidatorOutput(tree.Path(kEntryFile)) + "\n");

  // Adding again replaces the entry in place.
  ASSERT_TRUE(AddStartupEntry(entry));
  EXPECT_EQ(3u, FilesUnder(tree.root()).size());

  EXPECT_TRUE(RemoveStartupEntry(entry));
  EXPECT_FALSE(IsStartupEntryPresent(entry));
  EXPECT_FALSE(fs::exists(tree.Path(kEntryFile)));
  errno = 0;
  EXPECT_FALSE(RemoveStartupEntry(entry));
  EXPECT_EQ(ENOENT, errno);
}

TEST(StartupEntry, AnyPathRoundTripsAsOneArgumentAndValidates) {
  const std::vector<std::string> paths = {
      "/usr/bin/korvexpro-launch",
      "/opt/Korvex Pro/bin/korvexpro-launch",
      "/opt/say \"hi\" it's/korvexpro-launch",
      "/opt/$HOME/`reboot`/korvexpro-launch",
      "/opt/100%/%f %U/korvexpro-launch",
      "/opt/back\\slash\\\\/korvexpro-launch",
      "/opt/a;b|c&d>e<f*g?h#i(j)k~/korvexpro-launch",
      "/opt/硬盘 工具/korvexpro-launch",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    test::TempTree tree;
    const StartupEntry entry = EntryIn(tree, path);
    ASSERT_TRUE(AddStartupEntry(entry));
    EXPECT_TRUE(IsStartupEntryPresent(entry));
    const std::string exec = ExecLine(tree.Path(kEntryFile));
    EXPECT_EQ(StartupExecValue(path), exec);
    EXPECT_EQ((std::vector<std::string>{path, "/MINIMIZE"}), DecodeExec(exec));
    EXPECT_EQ("exit 0\n", ValidatorOutput(tree.Path(kEntryFile)) + "\n");
  }
}

TEST(StartupEntry, PresentOnlyForThisExactLauncher) {
  test::TempTree tree;
  ASSERT_TRUE(AddStartupEntry(EntryIn(tree, "/opt/korvexpro-launch")));
  for (const char* other : {"/opt/korvexpro-launch2", "/opt/Korvexpro-launch", "/usr/bin/korvexpro-launch",
                            "/opt/korvexpro-launch ", "/opt//korvexpro-launch"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(IsStartupEntryPresent(EntryIn(tree, other)));
  }
  EXPECT_TRUE(IsStartupEntryPresent(EntryIn(tree, "/opt/korvexpro-launch")));
}

TEST(StartupEntry, PresenceReadsOnlyTheMainGroupsExecKey) {
  const std::string exec = StartupExecValue(kLauncher);
  struct Case {
    const char* name;
    std::string content;
    bool present;
  };
  const std::vector<Case> cases = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=" + exec + "\n", true},
      {"blanks around =", "[Desktop Entry]\nExec = " + exec + "\n", true},
      {"other group", "[Desktop Action x]\nExec=" + exec + "\n[Desktop Entry]\nName=x\n", false},
      {"localised key", "[Desktop Entry]\nExec[de]=" + exec + "\n", false},
      {"longer key", "[Desktop Entry]\nTryExec=" + exec + "\n", false},
      {"no argument", "[Desktop Entry]\nExec=\"/usr/bin/korvexpro-launch\"\n", false},
      {"unquoted", "[Desktop Entry]\nExec=/usr/bin/korvexpro-launch /MINIMIZE\n", false},
      {"the old pkexec line", "[Desktop Entry]\nExec=pkexec \"/usr/bin/korvexpro\" /MINIMIZE\n", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree tree;
    tree.Write(kEntryFile, c.content);
    EXPECT_EQ(c.present, IsStartupEntryPresent(EntryIn(tree)));
  }
}

TEST(StartupEntry, UnusablePathsAreRefusedAndWriteNothing) {
  for (const std::string& path : {std::string(), std::string("korvexpro-launch"), std::string("./korvexpro-launch"),
                                 std::string("/opt/a\nExec=rm -rf ~\n"), std::string("/opt/tab\there"),
                                 std::string("/opt/\xff\xfe/korvexpro-launch")}) {
    SCOPED_TRACE(path);
    test::TempTree tree;
    EXPECT_EQ("", StartupExecValue(path));
    errno = 0;
    EXPECT_FALSE(AddStartupEntry(EntryIn(tree, path)));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_TRUE(FilesUnder(tree.root()).empty());
    EXPECT_FALSE(IsStartupEntryPresent(EntryIn(tree, path)));
  }
}

TEST(StartupEntry, FailedWritesLeaveNothingBehind) {
  struct Case {
    const char* name;
    const char* blocker;  // a file or folder where the write needs something else
    bool isFolder;
    int error;
  };
  const Case cases[] = {
      {"a file where a folder should be", "config/autostart", false, ENOTDIR},
      {"a folder where the entry should be", kEntryFile, true, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree tree;
    if (c.isFolder) tree.MakeDir(c.blocker);
    else tree.Write(c.blocker, "x");
    const std::vector<std::string> before = FilesUnder(tree.root());
    errno = 0;
    EXPECT_FALSE(AddStartupEntry(EntryIn(tree)));
    EXPECT_EQ(c.error, errno);
    EXPECT_EQ(before, FilesUnder(tree.root()));
  }
}

TEST(StartupEntry, ASymbolicLinkAtTheEntryIsReplacedNotFollowed) {
  test::TempTree tree;
  tree.Write("target", "keep me");
  tree.Link(kEntryFile, tree.Path("target"));
  ASSERT_TRUE(AddStartupEntry(EntryIn(tree)));
  EXPECT_FALSE(fs::is_symlink(tree.Path(kEntryFile)));
  std::ifstream target(tree.Path("target"));
  std::stringstream content;
  content << target.rdbuf();
  EXPECT_EQ("keep me", content.str());
}

TEST(StartupEntry, TheRunningProgramsLauncherIsBesideIt) {
  const StartupEntry entry = InvokingUserStartupEntry();
  EXPECT_EQ(fs::canonical("/proc/self/exe").parent_path().string() + "/korvexpro-launch", entry.launcher);
  EXPECT_NE(std::string::npos, StartupEntryPath(entry).find("/autostart/korvexpro.desktop"));
  EXPECT_EQ(std::string::npos, StartupEntryPath(entry).find("/etc/xdg"));
}

}  // namespace
}  // namespace kvx
