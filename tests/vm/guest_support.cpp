#include "tests/vm/guest_support.h"

#include <cstdio>
#include <cstdlib>

namespace kvx::vm {

std::string Env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string Disk(const std::string& label) { return Env("KVX_VM_" + label); }

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  pclose(pipe);
  return output;
}

std::string ValueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t start = text.find_first_not_of(" \t", at + key.size());
  const size_t end = text.find('\n', at);
  if (start == std::string::npos || start >= end) return "";
  std::string value = text.substr(start, end - start);
  value.erase(value.find_last_not_of(" \t\r") + 1);
  return value;
}

}  // namespace kvx::vm
