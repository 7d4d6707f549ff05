#include "platform/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

constexpr const char* kEntryFile = "etc/xdg/autostart/korvexpro.desktop";
constexpr const char* kProgram = "/usr/bin/korvexpro";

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

std::string ValidatorOutput(const std::string& path) {
  return test::CommandOutput("desktop-file-validate '" + path + "' 2>&1; echo \"exit $?\"");
}

TEST(StartupEntry, AddPresentRemoveUnderARoot) {
  test::TempTree tree;
  const StartupEntry entry{tree.root(), kProgram};
  EXPECT_EQ(tree.Path(kEntryFile), StartupEntryPath(entry));
  EXPECT_FALSE(IsStartupEntryPresent(entry));

  const mode_t oldMask = umask(077);
  const bool added = AddStartupEntry(entry);
  umask(oldMask);
  ASSERT_TRUE(added);
  EXPECT_TRUE(IsStartupEntryPresent(entry));
  EXPECT_EQ(0644, ModeOf(tree.Path(kEntryFile)));
  EXPECT_EQ((std::vector<std::string>{"etc", "etc/xdg", "etc/xdg/autostart", kEntryFile}),
            FilesUnder(tree.root()));
  EXPECT_EQ("exit 0\n", ValidatorOutput(tree.Path(kEntryFile)) + "\n");

  // Adding again replaces the entry in place.
  ASSERT_TRUE(AddStartupEntry(entry));
  EXPECT_EQ(4u, FilesUnder(tree.root()).size());

  EXPECT_TRUE(RemoveStartupEntry(entry));
  EXPECT_FALSE(IsStartupEntryPresent(entry));
  EXPECT_FALSE(fs::exists(tree.Path(kEntryFile)));
  errno = 0;
  EXPECT_FALSE(RemoveStartupEntry(entry));
  EXPECT_EQ(ENOENT, errno);
}

TEST(StartupEntry, MissingFoldersAreMadeReadableByAll) {
  test::TempTree tree;
  const mode_t oldMask = umask(022);
  ASSERT_TRUE(AddStartupEntry({tree.root() + "/", kProgram}));
  umask(oldMask);
  for (const char* folder : {"etc", "etc/xdg", "etc/xdg/autostart"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(0755, ModeOf(tree.Path(folder)));
  }
}

TEST(StartupEntry, AnyPathRoundTripsAsOneArgumentAndValidates) {
  const std::vector<std::string> paths = {
      "/usr/bin/korvexpro",
      "/opt/Korvex Pro/bin/korvexpro",
      "/opt/say \"hi\" it's/korvexpro",
      "/opt/$HOME/`reboot`/korvexpro",
      "/opt/100%/%f %U/korvexpro",
      "/opt/back\\slash\\\\/korvexpro",
      "/opt/a;b|c&d>e<f*g?h#i(j)k~/korvexpro",
      "/opt/硬盘 工具/korvexpro",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    test::TempTree tree;
    const StartupEntry entry{tree.root(), path};
    ASSERT_TRUE(AddStartupEntry(entry));
    EXPECT_TRUE(IsStartupEntryPresent(entry));
    const std::string exec = ExecLine(tree.Path(kEntryFile));
    EXPECT_EQ(StartupExecValue(path), exec);
    EXPECT_EQ((std::vector<std::string>{"pkexec", path, "/MINIMIZE"}), DecodeExec(exec));
    EXPECT_EQ("exit 0\n", ValidatorOutput(tree.Path(kEntryFile)) + "\n");
  }
}

TEST(StartupEntry, PresentOnlyForThisExactExecutable) {
  test::TempTree tree;
  ASSERT_TRUE(AddStartupEntry({tree.root(), "/opt/korvexpro"}));
  for (const char* other : {"/opt/korvexpro2", "/opt/Korvexpro", "/usr/bin/korvexpro", "/opt/korvexpro ",
                            "/opt//korvexpro"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(IsStartupEntryPresent({tree.root(), other}));
  }
  EXPECT_TRUE(IsStartupEntryPresent({tree.root(), "/opt/korvexpro"}));
}

TEST(StartupEntry, PresenceReadsOnlyTheMainGroupsExecKey) {
  const std::string exec = StartupExecValue(kProgram);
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
      {"no argument", "[Desktop Entry]\nExec=pkexec \"/usr/bin/korvexpro\"\n", false},
      {"unquoted", "[Desktop Entry]\nExec=pkexec /usr/bin/korvexpro /MINIMIZE\n", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree tree;
    tree.Write(kEntryFile, c.content);
    EXPECT_EQ(c.present, IsStartupEntryPresent({tree.root(), kProgram}));
  }
}

TEST(StartupEntry, UnusablePathsAreRefusedAndWriteNothing) {
  for (const std::string& path : {std::string(), std::string("korvexpro"), std::string("./korvexpro"),
                                 std::string("/opt/a\nExec=rm -rf ~\n"), std::string("/opt/tab\there"),
                                 std::string("/opt/\xff\xfe/korvexpro")}) {
    SCOPED_TRACE(path);
    test::TempTree tree;
    EXPECT_EQ("", StartupExecValue(path));
    errno = 0;
    EXPECT_FALSE(AddStartupEntry({tree.root(), path}));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_TRUE(FilesUnder(tree.root()).empty());
    EXPECT_FALSE(IsStartupEntryPresent({tree.root(), path}));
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
      {"a file where a folder should be", "etc/xdg", false, ENOTDIR},
      {"a folder where the entry should be", kEntryFile, true, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempTree tree;
    if (c.isFolder) tree.MakeDir(c.blocker);
    else tree.Write(c.blocker, "x");
    const std::vector<std::string> before = FilesUnder(tree.root());
    errno = 0;
    EXPECT_FALSE(AddStartupEntry({tree.root(), kProgram}));
    EXPECT_EQ(c.error, errno);
    EXPECT_EQ(before, FilesUnder(tree.root()));
  }
}

TEST(StartupEntry, ASymbolicLinkAtTheEntryIsReplacedNotFollowed) {
  test::TempTree tree;
  tree.Write("target", "keep me");
  tree.Link(kEntryFile, tree.Path("target"));
  ASSERT_TRUE(AddStartupEntry({tree.root(), kProgram}));
  EXPECT_FALSE(fs::is_symlink(tree.Path(kEntryFile)));
  std::ifstream target(tree.Path("target"));
  std::stringstream content;
  content << target.rdbuf();
  EXPECT_EQ("keep me", content.str());
}

TEST(StartupEntry, TheRunningProgramsEntryIsTheMachines) {
  const StartupEntry entry = RunningProgramStartupEntry();
  EXPECT_EQ("/", entry.root);
  EXPECT_EQ(fs::canonical("/proc/self/exe").string(), entry.executable);
  EXPECT_EQ("/etc/xdg/autostart/korvexpro.desktop", StartupEntryPath(entry));
}

}  // namespace
}  // namespace kvx
