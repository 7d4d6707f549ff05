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
