#include "platform/cpu_governor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvx {

namespace {

constexpr const char* kPolicyPrefix = "policy";

std::string GovernorFile(const std::string& policyDir) { return policyDir + "/scaling_governor"; }

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream file(path);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  text = content.str();
  return true;
}

// The number after "policy", or -1 for other names.
long PolicyNumber(const std::string& name) {
  const std::string prefix = kPolicyPrefix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  char* end = nullptr;
  const long number = std::strtol(name.c_str() + prefix.size(), &end, 10);
  return *end == '\0' ? number : -1;
}

}  // namespace

std::vector<std::string> ParseNameList(std::string_view text) {
  std::vector<std::string> names;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) names.push_back(word);
  return names;
}

std::vector<std::string> CpuFreqPolicies(const std::string& sysRoot) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(sysRoot + "/devices/system/cpu/cpufreq", error)) {
    const long number = PolicyNumber(entry.path().filename().string());
    if (number >= 0) found.emplace_back(number, entry.path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> dirs;
  for (auto& [number, dir] : found) dirs.push_back(std::move(dir));
  return dirs;
}

bool ReadGovernor(const std::string& policyDir, std::string& governor) {
  std::string text;
  if (!ReadText(GovernorFile(policyDir), text)) return false;
  const std::vector<std::string> names = ParseNameList(text);
  if (names.size() != 1) return false;
  governor = names.front();
  return true;
}

std::vector<std::string> AvailableGovernors(const std::string& policyDir) {
  std::string text;
  if (!ReadText(policyDir + "/scaling_available_governors", text)) return {};
  return ParseNameList(text);
}

bool MayWriteGovernor(const std::string& policyDir) {
  return access(GovernorFile(policyDir).c_str(), W_OK) == 0;
}

bool WriteGovernor(const std::string& policyDir, const std::string& governor) {
  // One write(2) of the name, as a shell redirection does: sysfs takes the
  // whole value in one call and ignores the truncation.
  const int fd = open(GovernorFile(policyDir).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t written = write(fd, governor.data(), governor.size());
  const bool ok = written == static_cast<ssize_t>(governor.size());
  close(fd);
  return ok;
}

}  // namespace kvx
