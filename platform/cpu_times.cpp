#include "platform/cpu_times.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kvx {

namespace {

constexpr uint64_t kHundredNsPerSecond = 10000000;

bool ParseField(std::string_view& rest, uint64_t& value) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end == rest.data()) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  return true;
}

bool IsProcessorLine(std::string_view line) {
  return line.size() > 3 && line.substr(0, 3) == "cpu" && line[3] >= '0' && line[3] <= '9';
}

}  // namespace

bool ParseCpuTimes(std::string_view text, long ticksPerSecond, CpuTimes& out) {
  if (ticksPerSecond <= 0) return false;
  bool haveSummary = false;
  CpuTimes times;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    if (IsProcessorLine(line)) {
      ++times.processorCount;
    } else if (line.substr(0, 4) == "cpu ") {
      // user nice system idle iowait ...
      std::string_view rest = line.substr(4);
      uint64_t fields[5];
      for (uint64_t& field : fields)
        if (!ParseField(rest, field)) return false;
      const uint64_t idleTicks = fields[3] + fields[4];
      times.idleTime = idleTicks / static_cast<uint64_t>(ticksPerSecond) * kHundredNsPerSecond +
                       idleTicks % static_cast<uint64_t>(ticksPerSecond) * kHundredNsPerSecond /
                           static_cast<uint64_t>(ticksPerSecond);
      haveSummary = true;
    }
  }
  if (!haveSummary) return false;
  out = times;
  return true;
}

bool ReadCpuTimes(const std::string& procRoot, CpuTimes& out) {
  std::ifstream file(procRoot + "/stat");
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  if (!ParseCpuTimes(text.str(), sysconf(_SC_CLK_TCK), out)) {
    errno = EINVAL;
    return false;
  }
  return true;
}

}  // namespace kvx
