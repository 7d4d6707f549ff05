#include "platform/mountinfo.h"

#include <charconv>
#include <utility>

namespace kvx {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes blank, tab, newline and backslash in names as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > i) fields.push_back(line.substr(i, end - i));
    i = end;
  }
  return fields;
}

template <typename LineFn>
void ForEachLine(std::string_view text, LineFn fn) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    fn(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool ParseNumber(std::string_view text, unsigned& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseDeviceNumber(std::string_view field, unsigned& major, unsigned& minor) {
  const size_t colon = field.find(':');
  return colon != std::string_view::npos && ParseNumber(field.substr(0, colon), major) &&
         ParseNumber(field.substr(colon + 1), minor);
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  ForEachLine(text, [&](std::string_view line) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto fields = SplitBlanks(line);
    size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-") ++separator;
    MountEntry entry;
    if (separator + 2 >= fields.size()) return;
    if (!ParseDeviceNumber(fields[2], entry.major, entry.minor)) return;
    entry.root = Unescape(fields[3]);
    entry.mountPoint = Unescape(fields[4]);
    entry.fsType = Unescape(fields[separator + 1]);
    entry.source = Unescape(fields[separator + 2]);
    mounts.push_back(std::move(entry));
  });
  return mounts;
}

std::string MountPointOf(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor) {
  for (const MountEntry& m : mounts) {
    if (m.major == major && m.minor == minor && m.root == "/") return m.mountPoint;
  }
  return {};
}

std::vector<std::string> ParseSwaps(std::string_view text) {
  std::vector<std::string> names;
  bool heading = true;
  ForEachLine(text, [&](std::string_view line) {
    const auto fields = SplitBlanks(line);
    if (!std::exchange(heading, false) && !fields.empty()) names.push_back(Unescape(fields[0]));
  });
  return names;
}

}  // namespace kvx
