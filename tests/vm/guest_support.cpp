#include "tests/vm/guest_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/linux_disk_handle.h"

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

std::vector<uint64_t> Sectors(const std::string& list) {
  std::vector<uint64_t> sectors;
  std::istringstream in(list);
  for (std::string range; std::getline(in, range, '+');) {
    const size_t dash = range.find('-');
    const uint64_t first = std::stoull(range.substr(0, dash));
    const uint64_t last = dash == std::string::npos ? first : std::stoull(range.substr(dash + 1));
    for (uint64_t s = first; s <= last; ++s) sectors.push_back(s);
  }
  return sectors;
}

void OpenDrive(const std::string& path, bool writable, DriveRecord& drive) {
  int error = 0;
  drive.handle = OpenBlockDevice(path, writable, &error);
  ASSERT_NE(nullptr, drive.handle) << path << ": " << std::strerror(error);
  DeviceProperties properties;
  ASSERT_TRUE(drive.handle->QueryProperties(properties));
  ASSERT_EQ(512u, properties.logicalBlockSize) << "the bad sectors are 512-byte ones";
  drive.devicePath = path;
  drive.bytesPerSector = properties.logicalBlockSize;
  drive.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
}

}  // namespace kvx::vm
