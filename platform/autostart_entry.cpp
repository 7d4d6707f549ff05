#include "platform/autostart_entry.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/file_replace.h"

namespace kvx {

namespace {

constexpr const char* kFolders[] = {"etc", "etc/xdg", "etc/xdg/autostart"};
constexpr const char* kEntryName = "korvexpro.desktop";

std::string UnderRoot(const std::string& root, const std::string& relative) {
  return (!root.empty() && root.back() == '/' ? root : root + "/") + relative;
}

bool IsUtf8(const std::string& text) {
  iconv_t cd = iconv_open("UTF-8", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = text;
  std::string out(text.size(), '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok && inLeft == 0;
}

bool HasControlCharacter(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string EntryText(const std::string& exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Korvex Pro\n"
         "Comment=Hard disk utility, started minimised at log-in\n"
         "Icon=korvexpro\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n";
}

// The Exec= value of a desktop entry file's [Desktop Entry] group; false when there is none.
bool ReadExecValue(const std::string& path, std::string& value) {
  std::ifstream file(path);
  if (!file) return false;
  bool inMainGroup = false;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    key.erase(key.find_last_not_of(' ') + 1);
    if (key != "Exec") continue;
    const size_t valueStart = line.find_first_not_of(' ', equals + 1);
    value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
    return true;
  }
  return false;
}

bool MakeFolders(const std::string& root) {
  for (const char* folder : kFolders) {
    const std::string path = UnderRoot(root, folder);
    if (mkdir(path.c_str(), 0755) == 0) continue;
    if (errno != EEXIST) return false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

}  // namespace

StartupEntry RunningProgramStartupEntry() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  StartupEntry entry{"/", ""};
  if (n > 0 && static_cast<size_t>(n) < buffer.size()) entry.executable.assign(buffer.data(), n);
  return entry;
}

std::string StartupEntryPath(const StartupEntry& entry) {
  return UnderRoot(entry.root, std::string(kFolders[2]) + "/" + kEntryName);
}

std::string StartupExecValue(const std::string& executable) {
  if (executable.empty() || executable.front() != '/' || HasControlCharacter(executable) ||
      !IsUtf8(executable))
    return {};
  // Inside double quotes '"', '`', '$' and '\' take a backslash; the file's
  // own string escaping then doubles every backslash.
  std::string quoted = "\"";
  for (const char c : executable) {
    if (c == '\\') quoted += "\\\\\\\\";
    else if (c == '%') quoted += "%%";
    else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
    else quoted += c;
  }
  quoted += "\"";
  return "pkexec " + quoted + " /MINIMIZE";
}

bool IsStartupEntryPresent(const StartupEntry& entry) {
  const std::string expected = StartupExecValue(entry.executable);
  std::string exec;
  return !expected.empty() && ReadExecValue(StartupEntryPath(entry), exec) && exec == expected;
}

bool AddStartupEntry(const StartupEntry& entry) {
  const std::string exec = StartupExecValue(entry.executable);
  if (exec.empty()) {
    errno = EINVAL;
    return false;
  }
  if (!MakeFolders(entry.root)) return false;
  const int folder = open(UnderRoot(entry.root, kFolders[2]).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  // Exactly 0644 whatever the umask: every user's session must read it.
  const bool written = ReplaceFileIn(folder, kEntryName, EntryText(exec), 0644);
  const int error = errno;
  close(folder);
  errno = error;
  return written;
}

bool RemoveStartupEntry(const StartupEntry& entry) {
  return unlink(StartupEntryPath(entry).c_str()) == 0;
}

}  // namespace kvx
