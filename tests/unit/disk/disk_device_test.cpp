#include "disk/disk_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;

TEST(SectorIo, ReadAtSectorZeroLeavesPointerAtSectorOne) {
  FakeDisk disk(8, 512);
  disk.content()[0] = 0xAB;
  disk.content()[511] = 0xCD;
  std::vector<uint8_t> buffer(512);
  ASSERT_EQ(1, ReadSectorsAt(&disk, 0, 1, 512, buffer.data()));
  EXPECT_EQ(0xAB, buffer[0]);
  EXPECT_EQ(0xCD, buffer[511]);
  EXPECT_EQ(512, disk.position());
  // A plain read goes on where the last one stopped.
  disk.content()[512] = 0x11;
  ASSERT_EQ(1, ReadSectors(&disk, 1, 512, buffer.data()));
  EXPECT_EQ(0x11, buffer[0]);
  EXPECT_EQ(1024, disk.position());
}

TEST(SectorIo, OffsetIsFormedInSixtyFourBits) {
  FakeDisk disk(1, 512);
  EXPECT_EQ(1, SeekSector(&disk, 0xFFFFFFFFull, 512));
  EXPECT_EQ(2199023255040LL, disk.position());
  // Beyond 2^32 sectors as well.
  SeekSector(&disk, 0x100000000ull, 4096);
  EXPECT_EQ(0x100000000LL * 4096, disk.position());
}

// A sector whose byte offset does not fit in 63 bits is refused, and the
// positioned transfer with it: nothing is read at a wrapped offset.
TEST(SectorIo, OffsetsBeyondSixtyThreeBitsAreRefused) {
  struct Case {
    uint64_t sector;
    int32_t bytesPerSector;
    int result;
  } cases[] = {
      {(1ull << 54) - 1, 512, 1},  // the last sector below 2^63 bytes
      {1ull << 54, 512, 0},
      {(1ull << 51) - 1, 4096, 1},
      {1ull << 51, 4096, 0},
      {UINT64_MAX, 512, 0},
      {UINT64_MAX / 512 + 1, 512, 0},  // wraps to offset 0 in 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sector << " × " << c.bytesPerSector);
    FakeDisk disk(8, 512);
    std::vector<uint8_t> buffer(4096);
    ASSERT_EQ(1, ReadSectorsAt(&disk, 2, 1, 512, buffer.data()));
    EXPECT_EQ(c.result, SeekSector(&disk, c.sector, c.bytesPerSector));
    if (c.result) {
      EXPECT_EQ(static_cast<int64_t>(c.sector * c.bytesPerSector), disk.position());
      continue;
    }
    EXPECT_EQ(1536, disk.position()) << "the pointer stays";
    EXPECT_EQ(0, ReadSectorsAt(&disk, c.sector, 1, c.bytesPerSector, buffer.data()));
    EXPECT_EQ(0, WriteSectorsAt(&disk, c.sector, 1, c.bytesPerSector, buffer.data()));
    EXPECT_EQ(1u, disk.transfers().size()) << "no transfer at a wrapped offset";
  }
}

// The counting variants tell what moved: all, part at the disk's end, or
// -1 for a failure.
TEST(SectorIo, MovedBytesOfFullShortAndFailedTransfers) {
  FakeDisk disk(8, 512);
  std::vector<uint8_t> buffer(2048);
  ASSERT_EQ(1, SeekSector(&disk, 2, 512));
  EXPECT_EQ(1024, ReadSectorsMoved(&disk, 2, 512, buffer.data()));
  ASSERT_EQ(1, SeekSector(&disk, 7, 512));
  EXPECT_EQ(512, ReadSectorsMoved(&disk, 4, 512, buffer.data())) << "cut at the end";
  EXPECT_EQ(0, ReadSectorsMoved(&disk, 1, 512, buffer.data())) << "past the end";
  ASSERT_EQ(1, SeekSector(&disk, 6, 512));
  EXPECT_EQ(1024, WriteSectorsMoved(&disk, 4, 512, buffer.data()));
  disk.FailReads(0, 511);
  ASSERT_EQ(1, SeekSector(&disk, 0, 512));
  EXPECT_EQ(-1, ReadSectorsMoved(&disk, 1, 512, buffer.data()));
  EXPECT_EQ(-1, ReadSectorsMoved(nullptr, 1, 512, buffer.data()));
}

TEST(SectorIo, ShortTransferCountsAsSuccessAndFailureAsZero) {
  FakeDisk disk(8, 512);
  disk.SetShortTransfer(100);
  std::vector<uint8_t> buffer(1024);
  EXPECT_EQ(1, ReadSectorsAt(&disk, 0, 2, 512, buffer.data()));
  EXPECT_EQ(100, disk.position());

  disk.SetShortTransfer(0);
  disk.FailReads(2048, 2559);
  EXPECT_EQ(0, ReadSectorsAt(&disk, 4, 1, 512, buffer.data()));
  disk.FailWrites(0, 511);
  EXPECT_EQ(0, WriteSectorsAt(&disk, 0, 1, 512, buffer.data()));
  EXPECT_EQ(0, ReadSectors(nullptr, 1, 512, buffer.data()));
}

TEST(SectorIo, WritesLandWhereTheyArePositioned) {
  FakeDisk disk(4, 512);
  std::vector<uint8_t> ones(1024, 0x01);
  ASSERT_EQ(1, WriteSectorsAt(&disk, 1, 2, 512, ones.data()));
  EXPECT_EQ(0x00, disk.content()[511]);
  EXPECT_EQ(0x01, disk.content()[512]);
  EXPECT_EQ(0x01, disk.content()[1535]);
  EXPECT_EQ(0x00, disk.content()[1536]);
  EXPECT_EQ(1536, disk.position());
}

}  // namespace
}  // namespace kvx
