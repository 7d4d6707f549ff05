// Sector reads on the VM's disk whose backing fails reads of one sector
// range, the way an unreadable stretch of a real disk fails them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "disk/disk_device.h"
#include "platform/aligned_buffer.h"
#include "platform/linux_disk_handle.h"
#include "tests/vm/guest_support.h"

namespace kvx {
namespace {

// The failing range ("FIRST-LAST") the harness reports for the disk.
void BadRange(uint64_t& first, uint64_t& last) {
  const std::string range = vm::Env("KVX_VM_BAD_READ_ERRORS");
  const size_t dash = range.find('-');
  ASSERT_NE(std::string::npos, dash) << "KVX_VM_BAD_READ_ERRORS='" << range << "'";
  first = std::stoull(range.substr(0, dash));
  last = std::stoull(range.substr(dash + 1));
}

// The host wrote "KVX LBA <n>" at the start of the sectors next to the
// range, so a good read also shows that it read the sector it was asked for.
TEST(VmReadErrors, ReadsFailInsideTheBadRangeAndSucceedAroundIt) {
  uint64_t first = 0, last = 0;
  ASSERT_NO_FATAL_FAILURE(BadRange(first, last));
  const std::string path = vm::Disk("BAD");
  int error = 0;
  const std::shared_ptr<DiskHandle> disk = OpenBlockDevice(path, false, &error);
  ASSERT_NE(nullptr, disk) << path << ": " << std::strerror(error);
  AlignedBuffer buffer(8 * 512);
  ASSERT_TRUE(buffer.valid());

  const struct {
    uint64_t sector;
    int32_t count;
    bool readable;
  } cases[] = {
      {first - 1, 1, true},
      {first, 1, false},
      {last, 1, false},
      {last + 1, 1, true},
      {first - 4, 8, false},  // a request across the range's start fails whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sectors " << c.sector << " +" << c.count);
    std::memset(buffer.data(), 0xEE, buffer.size());
    const int ok = ReadSectorsAt(disk.get(), c.sector, c.count, 512, buffer.data());
    if (!c.readable) {
      EXPECT_EQ(0, ok);
      // injected errors arrive as ABORTED COMMAND: EIO, not a medium error
      EXPECT_EQ(EIO, disk->LastError()) << std::strerror(disk->LastError());
      continue;
    }
    ASSERT_EQ(1, ok) << std::strerror(disk->LastError());
    const std::string marker = "KVX LBA " + std::to_string(c.sector);
    EXPECT_EQ(marker, std::string(reinterpret_cast<const char*>(buffer.data()), marker.size()));
  }
}

}  // namespace
}  // namespace kvx
