#include "text/launch_options.h"

#include <cctype>
#include <climits>
#include <string_view>

namespace kvx {
namespace {

// Only ASCII letters change, so every position in the copy is the same
// position in the original and multibyte characters stay intact.
std::string UpperCaseCopy(const std::string& text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// atoi's reading: leading white space, an optional sign, the leading digits;
// no digits gives 0. Values beyond int range are held at its limits.
int32_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(value);
}

// A path byte: a printable, non-blank ASCII character, or a byte of a
// multibyte (non-ASCII) character, which is printable text as well.
bool IsPathByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || std::isgraph(b);
}

// Cuts a UTF-8 path to at most max bytes without splitting a character.
std::string CutPath(std::string path, size_t max) {
  if (path.size() <= max) return path;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) --end;
  path.resize(end);
  return path;
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::string& commandLine,
                                 std::span<const PageKeyword> keywords) {
  std::string upper = UpperCaseCopy(commandLine);
  LaunchOptions options;

  // The log path is read first and then hidden from the other searches:
  // paths here are written with slashes, so "/tmp/quit/r.txt" must not
  // count as "/QUIT".
  constexpr std::string_view kLog = "/LOG:";
  if (const size_t at = upper.find(kLog); at != std::string::npos) {
    const size_t begin = at + kLog.size();
    size_t end = begin;
    while (end < commandLine.size() && IsPathByte(commandLine[end])) ++end;
    options.logPath = CutPath(commandLine.substr(begin, end - begin), kMaxLogPathLength);
    upper.replace(begin, end - begin, end - begin, ' ');
  }
  const auto has = [&upper](std::string_view key) { return upper.find(key) != std::string::npos; };

  constexpr std::string_view kDisk = "/DISK:";
  if (const size_t at = upper.find(kDisk); at != std::string::npos) {
    const std::string_view rest = std::string_view(upper).substr(at + kDisk.size());
    if (!rest.empty()) options.diskIndex = LeadingNumber(rest);
  }

  for (const PageKeyword& k : keywords)
    if (has(k.keyword)) options.function = k.function;
  options.unknownFunction = options.function == -1 && has("/FUNCTION:");

  options.startRun = has("/START") ? 1 : 0;
  options.quitAfterRun = has("/QUIT");
  options.startHidden = has("/MINIMIZE");
  return options;
}

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line.push_back(' ');
    line += argv[i];
  }
  return line;
}

}  // namespace kvx
