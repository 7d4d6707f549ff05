// /proc/self/mountinfo and /proc/swaps text, and the mount-point look-up
// over what was parsed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mountinfo.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<MountEntry> mounts = ParseMountInfo(text);
  for (const MountEntry& m : mounts) {
    fuzz::Require(m.mountPoint.size() <= size && m.source.size() <= size,
                  "unescaping never lengthens a field");
    const std::string point = MountPointOf(mounts, m.major, m.minor, m.source);
    fuzz::Require(m.root != "/" || !point.empty(),
                  "a device mounted with its own root has a mount point");
  }
  for (const std::string& name : ParseSwaps(text))
    fuzz::Require(!name.empty() && name.size() <= size, "a swap name is a field of the text");
  return 0;
}
