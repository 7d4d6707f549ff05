// Sector I/O and device identity on real loop devices.
#include "platform/linux_disk_handle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <fstream>

#include "disk/disk_device.h"
#include "platform/aligned_buffer.h"
#include "tests/fakes/temp_tree.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CommandOutput;

constexpr uint64_t kMiB = 1024 * 1024;

uint8_t PatternByte(uint64_t offset) {
  return static_cast<uint8_t>((offset * 7 + offset / 512) & 0xFF);
}

TEST(LoopSectorIoTest, ReadsWhatTheImageHoldsAndMovesOn) {
  KVX_ATTACH_LOOP(loop, 1 * kMiB);
  {
    std::fstream image(loop.image(), std::ios::in | std::ios::out | std::ios::binary);
    for (uint64_t offset = 0; offset < 16 * 512; ++offset) image.put(char(PatternByte(offset)));
  }
  auto disk = OpenBlockDevice(loop.device(), false);
  ASSERT_NE(disk, nullptr);
  AlignedBuffer buffer(2 * 512);
  ASSERT_EQ(ReadSectorsAt(disk.get(), 5, 2, 512, buffer.data()), 1);
  for (uint64_t i = 0; i < 1024; ++i) {
    ASSERT_EQ(buffer.data()[i], PatternByte(5 * 512 + i)) << "byte " << i;
  }
  // The next read continues behind the two sectors.
  ASSERT_EQ(ReadSectors(disk.get(), 1, 512, buffer.data()), 1);
  for (uint64_t i = 0; i < 512; ++i) {
    ASSERT_EQ(buffer.data()[i], PatternByte(7 * 512 + i)) << "byte " << i;
  }
  // Uncached I/O wants aligned buffers: an unaligned one is refused.
  EXPECT_EQ(ReadSectorsAt(disk.get(), 0, 1, 512, buffer.data() + 1), 0);
  EXPECT_EQ(disk->LastError(), EINVAL);
}

TEST(LoopSectorIoTest, WritesReachTheImage) {
  KVX_ATTACH_LOOP(loop, 1 * kMiB);
  auto disk = OpenBlockDevice(loop.device(), true);
  ASSERT_NE(disk, nullptr);
  AlignedBuffer buffer(512);
  for (int i = 0; i < 512; ++i) buffer.data()[i] = static_cast<uint8_t>(i ^ 0x5A);
  ASSERT_EQ(WriteSectorsAt(disk.get(), 3, 1, 512, buffer.data()), 1);
  disk.reset();
  std::ifstream image(loop.image(), std::ios::binary);
  image.seekg(3 * 512);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(image.get(), (i ^ 0x5A) & 0xFF) << "byte " << i;
}

TEST(LoopPropertiesTest, SizeAndBlockSizeOfTheDevice) {
  KVX_ATTACH_LOOP(loop, 3 * kMiB);
  auto disk = OpenBlockDevice(loop.device(), false);
  ASSERT_NE(disk, nullptr);
  DeviceProperties properties;
  ASSERT_TRUE(disk->QueryProperties(properties));
  EXPECT_EQ(properties.sizeBytes,
            std::stoull(CommandOutput("blockdev --getsize64 " + loop.device())));
  EXPECT_EQ(properties.sizeBytes, 3 * kMiB);
  EXPECT_EQ(properties.logicalBlockSize,
            std::stoul(CommandOutput("blockdev --getss " + loop.device())));
}

// The identity comes from the sysfs entry of the device's major:minor,
// whatever the path opened was called.
TEST(LoopPropertiesTest, IdentityFromSysfsThroughTheDeviceNumber) {
  KVX_ATTACH_LOOP(loop, 1 * kMiB);
  struct stat st {};
  ASSERT_EQ(stat(loop.device().c_str(), &st), 0);
  const std::string number =
      std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  const std::string link = loop.dir() + "/disk-link";
  ASSERT_EQ(symlink(loop.device().c_str(), link.c_str()), 0);

  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    DeviceProperties expected;
  };
  const Case cases[] = {
      {"SCSI/ATA disk",
       {{"vendor", "ATA     \n"}, {"model", "QEMU HARDDISK   \n"}, {"rev", "2.5+\n"}},
       {"ATA", "QEMU HARDDISK", "2.5+", 0, 0}},
      {"NVMe namespace",
       {{"model", "QEMU NVMe Ctrl                          \n"}, {"firmware_rev", "8.0.0   \n"}},
       {"", "QEMU NVMe Ctrl", "8.0.0", 0, 0}},
      {"no device entry", {}, {"", "", "", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempTree sys;
    sys.Link("dev/block/" + number, "../../block/sdq");
    sys.MakeDir("block/sdq");
    for (const auto& [name, content] : c.files) sys.Write("block/sdq/device/" + name, content);
    auto disk = OpenBlockDevice(link, false, nullptr, sys.root());
    ASSERT_NE(disk, nullptr);
    DeviceProperties properties;
    ASSERT_TRUE(disk->QueryProperties(properties));
    EXPECT_EQ(properties.vendor, c.expected.vendor);
    EXPECT_EQ(properties.product, c.expected.product);
    EXPECT_EQ(properties.revision, c.expected.revision);
    EXPECT_EQ(properties.sizeBytes, 1 * kMiB);
  }
}

// Some filesystems refuse uncached I/O (ramfs, tmpfs before Linux 6.6);
// an image file there still opens, cached.
TEST(ImageWithoutDirectIoTest, OpensCached) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting ramfs needs root";
  test::TempTree tree;
  const std::string dir = tree.Path("ramfs");
  tree.MakeDir("ramfs");
  ASSERT_TRUE(test::RunCommand("mount -t ramfs ramfs " + dir));
  struct Unmount {
    std::string dir;
    ~Unmount() { test::RunCommand("umount " + dir); }
  } unmount{dir};
  const std::string image = dir + "/disk.img";
  std::ofstream(image) << std::string(1024, 'x');

  auto disk = OpenBlockDevice(image, true);
  ASSERT_NE(disk, nullptr);
  char buffer[3] = {'a', 'b', 'c'};  // unaligned works without O_DIRECT
  EXPECT_EQ(disk->Seek(1022), 1022);
  EXPECT_EQ(disk->Write(buffer, 3), 3);
  EXPECT_EQ(disk->Seek(1021), 1021);
  EXPECT_EQ(disk->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "xab");
}

}  // namespace
}  // namespace kvx
