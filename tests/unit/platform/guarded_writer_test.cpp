#include "platform/guarded_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeDisk;

// The check runs once, at ReadyToWrite or the first write, whichever comes
// first; when it finds the disk in use nothing reaches the disk and every
// write fails with EBUSY, while reads still go through.
TEST(GuardedWriter, AsksOnceAtTheFirstWriteAndKeepsTheAnswer) {
  struct Case {
    const char* what;
    bool inUse;
    bool askFirst;  // the caller asks ReadyToWrite before writing
  };
  const Case cases[] = {
      {"free, first write asks", false, false},
      {"free, caller asks first", false, true},
      {"in use, first write asks", true, false},
      {"in use, caller asks first", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto disk = std::make_shared<FakeDisk>(8, 512);
    int asked = 0;
    GuardedWriter writer(disk, [&] {
      ++asked;
      return c.inUse;
    });
    std::vector<uint8_t> sector(512, 0xA5);
    EXPECT_EQ(0, asked) << "opening asks nothing";
    if (c.askFirst) {
      EXPECT_EQ(!c.inUse, writer.ReadyToWrite());
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(i * 512, writer.Seek(i * 512));
      EXPECT_EQ(c.inUse ? -1 : 512, writer.Write(sector.data(), sector.size()));
      if (c.inUse) {
        EXPECT_EQ(EBUSY, writer.LastError());
      }
    }
    EXPECT_EQ(1, asked);
    EXPECT_EQ(!c.inUse, writer.ReadyToWrite());
    size_t writes = 0;
    for (const FakeDisk::Transfer& t : disk->transfers()) writes += t.write;
    EXPECT_EQ(c.inUse ? 0u : 3u, writes);
    EXPECT_EQ(c.inUse ? 0 : 0xA5, disk->content()[1024]);

    // Reads go on, and report the disk's own errors.
    disk->FailReads(0, 511);
    ASSERT_EQ(0, writer.Seek(0));
    EXPECT_EQ(-1, writer.Read(sector.data(), sector.size()));
    EXPECT_EQ(EIO, writer.LastError());
  }
}

}  // namespace
}  // namespace kvx
