#include "platform/disk_stats.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvx {

namespace {

constexpr size_t kMinimumFields = 14;

// The next blank-separated field of rest; empty at the end.
std::string_view NextField(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const size_t end = rest.find_first_of(" \t");
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return field;
}

bool ToNumber(std::string_view field, uint64_t& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

bool ParseLine(std::string_view line, DiskStatsLine& out) {
  std::vector<std::string_view> fields;
  for (std::string_view field = NextField(line); !field.empty(); field = NextField(line))
    fields.push_back(field);
  if (fields.size() < kMinimumFields) return false;
  uint64_t values[kMinimumFields];
  for (size_t i = 0; i < kMinimumFields; ++i)
    if (i != 2 && !ToNumber(fields[i], values[i])) return false;
  for (size_t i = kMinimumFields; i < fields.size(); ++i)
    if (uint64_t extra; !ToNumber(fields[i], extra)) return false;
  // major minor name, then reads, merged, sectors, ms, writes, merged, sectors ...
  out.name = std::string(fields[2]);
  out.counters = {values[3], values[5], values[7], values[9]};
  return true;
}

bool HasEntries(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::directory_iterator(dir, ec) != std::filesystem::directory_iterator();
}

bool IsMemoryDisk(const std::string& name) {
  return name.starts_with("ram") || name.starts_with("zram");
}

bool IsDetachedLoop(const std::filesystem::path& dir, const std::string& name) {
  return name.starts_with("loop") && !std::filesystem::exists(dir / "loop/backing_file");
}

}  // namespace

bool ParseDiskStats(std::string_view text, std::vector<DiskStatsLine>& out) {
  std::vector<DiskStatsLine> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!ParseLine(line, lines.emplace_back())) return false;
  }
  out = std::move(lines);
  return true;
}

bool ReadDiskStats(const std::string& procRoot, std::vector<DiskStatsLine>& out) {
  std::ifstream file(procRoot + "/diskstats");
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  if (!ParseDiskStats(text.str(), out)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

std::vector<std::string> AllDiskNames(const std::string& sysRoot) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sysRoot + "/block", ec)) {
    const std::string name = entry.path().filename().string();
    if (IsMemoryDisk(name) || HasEntries(entry.path() / "slaves")) continue;
    if (IsDetachedLoop(entry.path(), name)) continue;
    names.push_back(name);
  }
  return names;
}

bool IsAttachedDisk(const std::string& sysRoot, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return false;
  const std::filesystem::path dir = sysRoot + "/block/" + name;
  std::error_code ec;
  return std::filesystem::exists(dir, ec) && !IsDetachedLoop(dir, name);
}

std::string DiskStatsName(const std::string& devicePath, const std::string& sysRoot) {
  struct stat info {};
  if (stat(devicePath.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return {};
  const std::string link = sysRoot + "/dev/block/" + std::to_string(major(info.st_rdev)) + ":" +
                           std::to_string(minor(info.st_rdev));
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(link, ec);
  return ec ? std::string() : target.filename().string();
}

const DiskStatsLine* FindDiskStats(const std::vector<DiskStatsLine>& lines, std::string_view name) {
  for (const DiskStatsLine& line : lines)
    if (line.name == name) return &line;
  return nullptr;
}

}  // namespace kvx
