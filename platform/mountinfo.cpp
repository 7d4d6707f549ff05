#include "platform/mountinfo.h"

#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace kvx {

namespace {

struct TableFree {
  void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterFree {
  void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
using Table = std::unique_ptr<libmnt_table, TableFree>;

std::string Text(const char* value) { return value ? value : ""; }

// A damaged line is skipped rather than ending the table.
int SkipDamagedLine(libmnt_table*, const char*, int) { return 1; }

Table NewTable() {
  Table table(mnt_new_table());
  if (table) mnt_table_set_parser_errcb(table.get(), SkipDamagedLine);
  return table;
}

std::vector<MountEntry> Entries(libmnt_table* table) {
  std::vector<MountEntry> mounts;
  std::unique_ptr<libmnt_iter, IterFree> iter(mnt_new_iter(MNT_ITER_FORWARD));
  if (!table || !iter) return mounts;
  libmnt_fs* fs = nullptr;
  while (mnt_table_next_fs(table, iter.get(), &fs) == 0) {
    MountEntry entry;
    const dev_t number = mnt_fs_get_devno(fs);
    entry.major = major(number);
    entry.minor = minor(number);
    entry.root = Text(mnt_fs_get_root(fs));
    entry.mountPoint = Text(mnt_fs_get_target(fs));
    entry.fsType = Text(mnt_fs_get_fstype(fs));
    entry.source = Text(mnt_fs_get_source(fs));
    char* value = nullptr;
    size_t size = 0;
    if (entry.fsType == "btrfs" && mnt_fs_get_option(fs, "subvol", &value, &size) == 0 && value) {
      entry.subvolume.assign(value, size);
    }
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

// The volume's own root: "/", or the root of the subvolume that is mounted.
bool MountsOwnRoot(const MountEntry& m) {
  return m.root == "/" || (!m.subvolume.empty() && m.root == m.subvolume);
}

bool SourceIsDevice(const MountEntry& m, dev_t number, std::string_view devicePath) {
  if (m.source.empty() || m.source.front() != '/') return false;
  if (!devicePath.empty() && m.source == devicePath) return true;
  struct stat st {};
  return stat(m.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == number;
}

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

}  // namespace

std::vector<MountEntry> ReadMountInfo(const std::string& path) {
  Table table = NewTable();
  if (!table || mnt_table_parse_file(table.get(), path.c_str()) != 0) return {};
  return Entries(table.get());
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  Table table = NewTable();
  if (!table || text.empty()) return {};
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!stream) return {};
  const int parsed = mnt_table_parse_stream(table.get(), stream, "mountinfo");
  fclose(stream);
  return parsed == 0 ? Entries(table.get()) : std::vector<MountEntry>{};
}

std::string MountPointOf(const std::vector<MountEntry>& mounts, unsigned major, unsigned minor,
                         std::string_view devicePath) {
  for (const MountEntry& m : mounts) {
    if (m.major == major && m.minor == minor && MountsOwnRoot(m)) return m.mountPoint;
  }
  const dev_t number = makedev(major, minor);
  for (const MountEntry& m : mounts) {
    if (m.major == major && m.minor == minor) continue;  // a bind mount of a folder
    if (MountsOwnRoot(m) && SourceIsDevice(m, number, devicePath)) return m.mountPoint;
  }
  return {};
}

std::vector<std::string> ParseSwaps(std::string_view text) {
  std::vector<std::string> names;
  bool heading = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const auto fields = SplitBlanks(text.substr(start, end - start));
    if (!std::exchange(heading, false) && !fields.empty()) names.push_back(Unescape(fields[0]));
    start = end + 1;
  }
  return names;
}

}  // namespace kvx
