#include "platform/linux_disk_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/aligned_buffer.h"
#include "platform/nvme_admin.h"
#include "tests/integration/loop_device.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::TempTree;

// An image file of 8 sectors, sector n filled with byte n + 1.
class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    std::string content;
    for (int sector = 0; sector < 8; ++sector) content += std::string(512, char(sector + 1));
    tree_.Write("disk.img", content);
  }
  std::string ImagePath() const { return tree_.Path("disk.img"); }

  TempTree tree_;
};

TEST_F(ImageFileTest, ReadsAndWritesAtTheFilePointer) {
  auto disk = OpenBlockDevice(ImagePath(), true);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->Path(), ImagePath());
  AlignedBuffer buffer(1024);
  ASSERT_EQ(disk->Seek(2048), 2048);
  ASSERT_EQ(disk->Read(buffer.data(), 1024), 1024);
  EXPECT_EQ(buffer.data()[0], 5);
  EXPECT_EQ(buffer.data()[1023], 6);
  // The pointer stands behind the bytes read.
  ASSERT_EQ(disk->Read(buffer.data(), 512), 512);
  EXPECT_EQ(buffer.data()[0], 7);

  std::memset(buffer.data(), 0xAB, 512);
  ASSERT_EQ(disk->Seek(512), 512);
  ASSERT_EQ(disk->Write(buffer.data(), 512), 512);
  disk.reset();
  std::ifstream in(ImagePath(), std::ios::binary);
  std::vector<char> bytes(4096);
  in.read(bytes.data(), bytes.size());
  EXPECT_EQ(bytes[511], 1);
  EXPECT_EQ(bytes[512], char(0xAB));
  EXPECT_EQ(bytes[1023], char(0xAB));
  EXPECT_EQ(bytes[1024], 3);
}

// O_EXCL means nothing on a file: a writer locks the image while its
// handle lives, and a second writer, ours or another program's, is refused.
TEST_F(ImageFileTest, AWriterLocksTheImageWhileItsHandleLives) {
  auto writer = OpenBlockDevice(ImagePath(), true);
  ASSERT_NE(writer, nullptr);
  int error = 0;
  EXPECT_EQ(OpenBlockDevice(ImagePath(), true, &error), nullptr);
  EXPECT_EQ(error, EBUSY);
  EXPECT_NE(OpenBlockDevice(ImagePath(), false), nullptr);  // reading stays allowed
  writer.reset();

  const int other = open(ImagePath().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  error = 0;
  EXPECT_EQ(OpenBlockDevice(ImagePath(), true, &error), nullptr);
  EXPECT_EQ(error, EBUSY);
  close(other);
  EXPECT_NE(OpenBlockDevice(ImagePath(), true), nullptr);
}

TEST_F(ImageFileTest, ShortReadAtTheEndIsReturnedAsIs) {
  auto disk = OpenBlockDevice(ImagePath(), false);
  ASSERT_NE(disk, nullptr);
  AlignedBuffer buffer(4096);
  ASSERT_EQ(disk->Seek(3072), 3072);
  EXPECT_EQ(disk->Read(buffer.data(), 4096), 1024);
  EXPECT_EQ(disk->Read(buffer.data(), 4096), 0);
}

TEST_F(ImageFileTest, FailuresKeepErrno) {
  auto disk = OpenBlockDevice(ImagePath(), false);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->Seek(-512), -1);
  EXPECT_EQ(disk->LastError(), EINVAL);
  AlignedBuffer buffer(512);
  EXPECT_EQ(disk->Write(buffer.data(), 512), -1);  // opened for reading only
  EXPECT_EQ(disk->LastError(), EBADF);

  int error = 0;
  EXPECT_EQ(OpenBlockDevice(tree_.Path("missing.img"), false, &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(ImageFileTest, PropertiesOfAFileAreItsNameAndSize) {
  auto disk = OpenBlockDevice(ImagePath(), false);
  ASSERT_NE(disk, nullptr);
  DeviceProperties properties;
  properties.vendor = "stale";
  ASSERT_TRUE(disk->QueryProperties(properties));
  EXPECT_EQ(properties.product, "disk.img");
  EXPECT_EQ(properties.vendor, "");
  EXPECT_EQ(properties.revision, "");
  EXPECT_EQ(properties.sizeBytes, 4096u);
  EXPECT_EQ(properties.logicalBlockSize, 512u);
}

TEST_F(ImageFileTest, AFileTakesNoScsiCommands) {
  auto disk = OpenBlockDevice(ImagePath(), false);
  ASSERT_NE(disk, nullptr);
  EXPECT_FALSE(disk->AcceptsScsiCommands());
  ScsiRequest inquiry;
  inquiry.cdb = {0x12, 0, 0, 0, 36, 0};
  inquiry.cdbLength = 6;
  EXPECT_FALSE(disk->ScsiCommand(inquiry));
  EXPECT_EQ(disk->LastError(), ENOTTY);
  inquiry.cdbLength = 17;  // longer than any CDB
  EXPECT_FALSE(disk->ScsiCommand(inquiry));
  EXPECT_EQ(disk->LastError(), EINVAL);
}

// NVMe admin commands reach only NVMe namespaces: an image file and a loop
// device are refused before any ioctl, as a disk without them.
TEST_F(ImageFileTest, OnlyNvmeNamespacesTakeAdminCommands) {
  test::LoopDevice loop(1 << 20);
  ASSERT_TRUE(loop.attached());
  for (const std::string& path : {ImagePath(), loop.device()}) {
    SCOPED_TRACE(path);
    auto disk = OpenBlockDevice(path, false);
    ASSERT_NE(disk, nullptr);
    std::vector<uint8_t> data(4096, 0xA5);
    EXPECT_FALSE(disk->NvmeAdmin(NvmeAdminRead::IdentifyController, data.data(), data.size()));
    EXPECT_EQ(ENOTTY, disk->LastError());
    EXPECT_EQ(std::vector<uint8_t>(4096, 0xA5), data);
  }
  // A buffer of the wrong size is refused before it is sent.
  std::vector<uint8_t> small(512);
  EXPECT_EQ(EINVAL, SendNvmeAdminRead(-1, NvmeAdminRead::IdentifyNamespace, small.data(), 512));
  EXPECT_EQ(EINVAL, SendNvmeAdminRead(-1, NvmeAdminRead::SmartHealthLog, small.data(), 4096));
  EXPECT_EQ(EINVAL, SendNvmeAdminRead(-1, NvmeAdminRead::SmartHealthLog, nullptr, 512));
  EXPECT_EQ(EBADF, SendNvmeAdminRead(-1, NvmeAdminRead::SmartHealthLog, small.data(), 512));
}

}  // namespace
}  // namespace kvx
