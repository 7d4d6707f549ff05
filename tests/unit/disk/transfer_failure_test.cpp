#include "disk/transfer_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "platform/aligned_buffer.h"
#include "platform/guarded_writer.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;

constexpr uint32_t kSector = 512;
constexpr uint64_t kFailing = 100;  // the sector whose read fails

// A read of sector 100 fails on a fake disk set up by each row; the
// classification then says why.
TEST(ClassifyFailure, GoneInUseOrOnlyTheSectors) {
  struct Case {
    const char* what;
    std::function<void(FakeDisk&)> breakDisk;
    uint64_t goodSector;
    TransferFailure expected;
  };
  auto lost = [](int error, bool attached) {
    return [=](FakeDisk& disk) { disk.FailFromNow(error, attached); };
  };
  auto badSectorOnly = [](FakeDisk& disk) {
    disk.FailReads(kFailing * kSector, kFailing * kSector + kSector - 1);
  };
  const Case cases[] = {
      {"a bad sector, the one read before still reads", badSectorOnly, 7,
       TransferFailure::kSectors},
      {"EIO everywhere, nothing read before to ask", lost(EIO, true), kNoGoodSector,
       TransferFailure::kSectors},
      {"EIO everywhere, the sector read before fails too", lost(EIO, true), 7,
       TransferFailure::kDiskGone},
      {"EIO, no longer listed", lost(EIO, false), kNoGoodSector, TransferFailure::kDiskGone},
      {"ENODEV", lost(ENODEV, true), kNoGoodSector, TransferFailure::kDiskGone},
      {"ENXIO", lost(ENXIO, true), kNoGoodSector, TransferFailure::kDiskGone},
      {"ENOMEDIUM", lost(ENOMEDIUM, true), kNoGoodSector, TransferFailure::kDiskGone},
      {"ENOTCONN (FUSE server gone)", lost(ENOTCONN, true), kNoGoodSector,
       TransferFailure::kDiskGone},
      {"the device's own EBUSY is no refusal", lost(EBUSY, true), kNoGoodSector,
       TransferFailure::kSectors},
  };
  AlignedBuffer buffer(kSector);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDisk disk(1000, kSector);
    c.breakDisk(disk);
    ASSERT_EQ(kFailing * kSector, disk.Seek(kFailing * kSector));
    ASSERT_EQ(-1, disk.Read(buffer.data(), kSector));
    EXPECT_EQ(c.expected, ClassifyFailure(&disk, kSector, c.goodSector));
  }
}

// A writing handle that found the disk in use refuses every write, and the
// refusal is told apart from any failure of the disk.
TEST(ClassifyFailure, TheWritingHandlesRefusalIsInUse) {
  auto disk = std::make_shared<FakeDisk>(1000, kSector);
  GuardedWriter writer(disk, [] { return true; });
  AlignedBuffer buffer(kSector);
  ASSERT_EQ(-1, writer.Write(buffer.data(), kSector));
  EXPECT_EQ(TransferFailure::kDiskInUse, ClassifyFailure(&writer, kSector, 7));
  EXPECT_TRUE(disk->transfers().empty());
}

TEST(GoneError, OnlyTheErrorsOfADeviceThatIsNoLongerThere) {
  for (int error : {ENODEV, ENXIO, ENOMEDIUM, ENOTCONN}) EXPECT_TRUE(GoneError(error)) << error;
  for (int error : {0, EIO, EBUSY, EINVAL, ENOSPC, EROFS}) EXPECT_FALSE(GoneError(error)) << error;
}

}  // namespace
}  // namespace kvx
