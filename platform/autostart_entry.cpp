#include "platform/autostart_entry.h"

#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/file_replace.h"

namespace kvx {

namespace {

constexpr const char* kFolder = "autostart";
constexpr const char* kEntryName = "korvexpro.desktop";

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

// The path quoted for an Exec= value: inside double quotes '"', '`', '$'
// and '\' take a backslash, which the file's string escaping then doubles.
std::string QuotedExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '\\') quoted += "\\\\\\\\";
    else if (c == '%') quoted += "%%";
    else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
    else quoted += c;
  }
  return quoted + "\"";
}

// TryExec makes the desktop skip the entry once the package is removed.
std::string EntryText(const std::string& launcher, const std::string& exec) {
  std::string tryExec;
  for (const char c : launcher) tryExec += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Korvex Pro\n"
         "Comment=Hard disk utility, started in the notification area at log-in\n"
         "Icon=korvexpro\n"
         "TryExec=" + tryExec + "\n"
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

// The file system identity of the calling thread switched to the entry's
// user for its lifetime: what is made is the user's, and what the user may
// not touch stays untouched.
class UserFileIdentity {
 public:
  explicit UserFileIdentity(const StartupEntry& entry)
      : oldGid_(setfsgid(entry.gid)), oldUid_(setfsuid(entry.uid)) {}
  ~UserFileIdentity() {
    const int error = errno;
    setfsuid(oldUid_);
    setfsgid(oldGid_);
    errno = error;
  }
  UserFileIdentity(const UserFileIdentity&) = delete;
  UserFileIdentity& operator=(const UserFileIdentity&) = delete;

 private:
  int oldGid_;
  int oldUid_;
};

// A missing folder is made private to the user, as XDG asks for the config folder.
bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

bool Usable(const StartupEntry& entry) {
  return !entry.configHome.empty() && entry.configHome.front() == '/' &&
         !StartupExecValue(entry.launcher).empty();
}

std::optional<UserAccount> PasswordDatabaseAccount(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd pw {};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !pw.pw_dir)
    return std::nullopt;
  return UserAccount{pw.pw_dir, pw.pw_gid};
}

// The launcher installed beside the running program.
std::string LauncherBesideProgram() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
  std::string path(buffer.data(), n);
  return path.substr(0, path.rfind('/') + 1) + "korvexpro-launch";
}

bool ParseUid(const char* text, uid_t& uid) {
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value != static_cast<uid_t>(value)) return false;
  uid = static_cast<uid_t>(value);
  return true;
}

}  // namespace

uid_t InvokingUid(const char* pkexecUid, const char* sudoUid, uid_t realUid) {
  uid_t uid = realUid;
  if (ParseUid(pkexecUid, uid) || ParseUid(sudoUid, uid)) return uid;
  return realUid;
}

StartupEntry UserStartupEntry(uid_t uid, const AccountLookup& lookup, const std::string& launcher,
                              const char* xdgConfigHome) {
  StartupEntry entry;
  entry.uid = uid;
  entry.launcher = launcher;
  const std::optional<UserAccount> account = lookup(uid);
  if (!account || account->home.empty() || account->home.front() != '/') return entry;
  entry.gid = account->gid;
  // Another user's environment never reaches us through pkexec or sudo.
  const bool ownSession = uid == getuid() && xdgConfigHome && xdgConfigHome[0] == '/';
  entry.configHome = ownSession ? std::string(xdgConfigHome) : account->home + "/.config";
  return entry;
}

StartupEntry InvokingUserStartupEntry() {
  const uid_t uid = InvokingUid(std::getenv("PKEXEC_UID"), std::getenv("SUDO_UID"), getuid());
  return UserStartupEntry(uid, PasswordDatabaseAccount, LauncherBesideProgram(),
                          std::getenv("XDG_CONFIG_HOME"));
}

std::string StartupEntryPath(const StartupEntry& entry) {
  return entry.configHome + "/" + kFolder + "/" + kEntryName;
}

std::string StartupExecValue(const std::string& launcher) {
  if (launcher.empty() || launcher.front() != '/' || HasControlCharacter(launcher) ||
      !IsUtf8(launcher))
    return {};
  return QuotedExecArgument(launcher) + " /MINIMIZE";
}

bool IsStartupEntryPresent(const StartupEntry& entry) {
  if (!Usable(entry)) return false;
  const UserFileIdentity identity(entry);
  std::string exec;
  return ReadExecValue(StartupEntryPath(entry), exec) && exec == StartupExecValue(entry.launcher);
}

bool AddStartupEntry(const StartupEntry& entry) {
  if (!Usable(entry)) {
    errno = EINVAL;
    return false;
  }
  const UserFileIdentity identity(entry);
  const std::string folderPath = entry.configHome + "/" + kFolder;
  if (!MakeFolder(entry.configHome) || !MakeFolder(folderPath)) return false;
  const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool written = ReplaceFileIn(folder, kEntryName,
                                     EntryText(entry.launcher, StartupExecValue(entry.launcher)), 0644);
  const int error = errno;
  close(folder);
  errno = error;
  return written;
}

bool RemoveStartupEntry(const StartupEntry& entry) {
  if (!Usable(entry)) {
    errno = EINVAL;
    return false;
  }
  const UserFileIdentity identity(entry);
  return unlink(StartupEntryPath(entry).c_str()) == 0;
}

}  // namespace kvx
