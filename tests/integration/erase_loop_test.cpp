// The erase worker on real loop devices: what lands in the image, and the
// read-back of the last pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stop_token>
#include <fstream>
#include <iterator>
#include <vector>

#include "jobs/benchmark_engine.h"
#include "jobs/block_map_layout.h"
#include "jobs/block_partition.h"
#include "jobs/erase_engine.h"
#include "jobs/erase_pattern.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"
#include "platform/linux_disk_system.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void FillImage(const test::LoopDevice& loop, uint64_t bytes, char pattern) {
  std::ofstream(loop.image(), std::ios::binary | std::ios::in | std::ios::out)
      << std::string(bytes, pattern);
  // Nothing the kernel read at attach time may hide the new content.
  test::RunCommand("blockdev --flushbufs " + loop.device());
}

// Passes everything to the device; after the flush that ends the last
// pass, another writer changes one sector behind the worker's back.
class ChangedAfterTheLastPass : public DiskHandle {
 public:
  ChangedAfterTheLastPass(std::shared_ptr<DiskHandle> device, int flushes, uint64_t byte)
      : device_(std::move(device)), flushesLeft_(flushes), byte_(byte) {}

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override { return device_->Seek(offset); }
  int64_t Read(void* buffer, size_t length) override { return device_->Read(buffer, length); }
  int64_t Write(const void* buffer, size_t length) override { return device_->Write(buffer, length); }
  bool Flush() override {
    const bool flushed = device_->Flush();
    if (--flushesLeft_ == 0) {
      const int fd = open(device_->Path().c_str(), O_WRONLY | O_CLOEXEC);
      const char garbage[16] = "behind its back";
      changed = fd >= 0 && pwrite(fd, garbage, sizeof garbage, static_cast<off_t>(byte_)) ==
                               static_cast<ssize_t>(sizeof garbage) &&
                fdatasync(fd) == 0;
      if (fd >= 0) close(fd);
    }
    return flushed;
  }
  bool AcceptsScsiCommands() override { return device_->AcceptsScsiCommands(); }
  bool ScsiCommand(ScsiRequest& request) override { return device_->ScsiCommand(request); }
  bool QueryProperties(DeviceProperties& out) override { return device_->QueryProperties(out); }
  int LastError() const override { return device_->LastError(); }

  bool changed = false;

 private:
  std::shared_ptr<DiskHandle> device_;
  int flushesLeft_;
  uint64_t byte_;
};

// An erase of drive on its own worker thread, as the page runs it.
RunOutcome<EraseResult> EraseOnWorker(EraseRequest request,
                                      std::function<void(const EraseResult&)> onSnapshot = {}) {
  RunOutcome<EraseResult> outcome;
  StartWorkerThread([&] {
    std::stop_source stop;
    RunFeed<EraseResult> feed(stop.get_token(), [&](EraseResult r) {
      if (onSnapshot) onSnapshot(r);
    });
    outcome = RunErase(request, feed);
  }).join();
  return outcome;
}

// The blocks of the run's last step that failed.
std::vector<int> Damaged(const EraseResult& r) {
  std::vector<int> blocks;
  for (size_t k = 0; k < r.blocks.size(); ++k)
    if (r.blocks[k] == kBlockDamaged) blocks.push_back(static_cast<int>(k));
  return blocks;
}

// An erase run on a loop device.
struct LoopErase {
  LoopErase(const test::LoopDevice& loop, uint64_t sectors, uint32_t sectorSize) {
    drive.handle = OpenBlockDevice(loop.device(), true);
    drive.devicePath = loop.device();
    drive.sectorCount = sectors;
    drive.bytesPerSector = sectorSize;
    layout = BlockPartition(sectors);
  }
  RunOutcome<EraseResult> Run(int32_t m, int32_t first, bool verify) {
    method = m;
    firstPass = first;
    EraseRequest request;
    request.drive = drive;
    request.method = method;
    request.firstPass = firstPass;
    request.verify = verify;
    return EraseOnWorker(std::move(request));
  }
  // The image as the run must have left it: the last pass's chunk at
  // every block's start and every 128 sectors within it.
  std::string Expected() const {
    LcgGenerator random;
    std::vector<uint8_t> chunk(static_cast<size_t>(kChunkSectors) * drive.bytesPerSector);
    for (int32_t p = firstPass; p <= ErasePasses(method); ++p) ErasePattern(method, p, chunk, random);
    std::string image;
    for (int32_t i = 0; i < layout.blockCount; ++i) {
      for (uint64_t left = BlockLength(layout, i); left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, kChunkSectors);
        image.append(reinterpret_cast<const char*>(chunk.data()), n * drive.bytesPerSector);
        left -= n;
      }
    }
    return image;
  }

  DriveRecord drive;
  BlockLayout layout;
  int32_t method = kEraseZeroFill;
  int32_t firstPass = 1;
};

// Zero fill, random fill and DoD started at its random pass 7 leave their
// pattern in every sector of the image, the last one included; the
// read-back of a healthy image finds every block equal.
TEST(EraseLoopTest, EveryMethodLeavesItsPatternInEverySector) {
  const struct {
    int32_t method;
    int32_t firstPass;
    uint64_t sectors;
    uint32_t sectorSize;
  } cases[] = {
      {kEraseZeroFill, 1, 41000, 512},  // blocks of 17 sectors, the last 30
      {kEraseRandomFill, 1, 330077, 512},  // blocks of 132 = 128 + 4, the last 209
      {kEraseRandomFill, 1, 8200, 4096},
      {kEraseDoD, 7, 41000, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << kEraseMethods[c.method].name << " from " << c.firstPass
                                    << ", " << c.sectors << " × " << c.sectorSize);
    const uint64_t bytes = c.sectors * c.sectorSize;
    KVX_ATTACH_LOOP(loop, bytes, c.sectorSize);
    FillImage(loop, bytes, '\x5A');
    LoopErase erase(loop, c.sectors, c.sectorSize);
    ASSERT_NE(nullptr, erase.drive.handle);
    const RunOutcome<EraseResult> outcome = erase.Run(c.method, c.firstPass, true);
    ASSERT_EQ(RunEnd::kCompleted, outcome.end) << outcome.error.context;
    EXPECT_EQ(0, EraseWriteErrors(outcome.result));
    EXPECT_EQ(0, outcome.result.verify.errors);
    EXPECT_EQ(bytes, outcome.result.verify.bytes);
    erase.drive.handle.reset();
    loop.Detach();
    const std::string image = FileBytes(loop.image());
    const std::string expected = erase.Expected();
    ASSERT_EQ(bytes, image.size());
    ASSERT_EQ(bytes, expected.size());
    EXPECT_TRUE(image == expected) << "first difference at byte "
                                   << std::mismatch(image.begin(), image.end(), expected.begin()).first -
                                          image.begin();
    EXPECT_EQ(expected.substr(bytes - c.sectorSize), image.substr(bytes - c.sectorSize));
    EXPECT_NE(std::string(c.sectorSize, '\x5A'), image.substr(bytes - c.sectorSize));
  }
}

// A sector changed by another writer between the last pass and the
// read-back: its block, and only that one, fails the verification.
TEST(EraseLoopTest, VerificationFindsABlockChangedBehindTheWorkersBack) {
  constexpr uint64_t kSectors = 41000;
  KVX_ATTACH_LOOP(loop, kSectors * 512);
  LoopErase erase(loop, kSectors, 512);
  ASSERT_NE(nullptr, erase.drive.handle);
  const int32_t block = 1234;
  auto device = std::make_shared<ChangedAfterTheLastPass>(
      erase.drive.handle, 2, (BlockStart(erase.layout, block) + 3) * 512 + 100);
  erase.drive.handle = device;
  const RunOutcome<EraseResult> outcome = erase.Run(kEraseDoD, 6, true);
  ASSERT_EQ(RunEnd::kCompleted, outcome.end);
  ASSERT_TRUE(device->changed);
  EXPECT_EQ(std::vector<int>{block}, Damaged(outcome.result));
  EXPECT_EQ(1, outcome.result.verify.errors);
  EXPECT_EQ(std::vector<uint64_t>{BlockStart(erase.layout, block) + 3},
            outcome.result.verify.firstMismatches);
  EXPECT_TRUE(DriveInTrouble(outcome.result));
  EXPECT_EQ(0, EraseWriteErrors(outcome.result));
}

// Whether an erase of drive ends refused, run as the page runs it.
bool EraseRefused(DriveRecord& drive) {
  EraseRequest request;
  request.drive = drive;
  return EraseOnWorker(std::move(request)).end == RunEnd::kWriteRefused;
}

// Whether the write test's transfer-rate phase on drive ends refused.
bool WriteBenchmarkRefused(DriveRecord& drive) {
  BenchmarkRequest request;
  request.disk = drive;
  request.mode = kModeWrite;
  request.blockSize = 128;
  request.sampleSeconds = 0.01;
  BenchmarkResult result;
  RunError error;
  RunEnd end = RunEnd::kFailed;
  StartWorkerThread([&] {
    BenchmarkFeed feed(std::stop_token(), nullptr);
    end = MeasureTransferRate(request, feed, result, error);
  }).join();
  return end == RunEnd::kWriteRefused;
}

// The writing handle looks at the disk once more before its first write:
// a loop device attached over the disk after the warning was confirmed
// (the exclusive handle already held) ends the run with not a byte written.
TEST(WriteRefusalLoopTest, ALoopDeviceAttachedAfterTheWarningIsSeenBeforeTheFirstWrite) {
  constexpr uint64_t kBytes = 16 * 1024 * 1024;
  const struct {
    const char* what;
    bool (*refused)(DriveRecord& drive);
  } cases[] = {
      {"erase", EraseRefused},
      {"write test", WriteBenchmarkRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KVX_ATTACH_LOOP(loop, kBytes);
    FillImage(loop, kBytes, '\x5A');
    LinuxDiskSystem system({loop.device()});
    ASSERT_FALSE(system.DiskInUse(loop.device()));
    DriveRecord drive;
    drive.devicePath = loop.device();
    drive.sectorCount = kBytes / 512;
    drive.bytesPerSector = 512;
    drive.handle = system.OpenDiskForWriting(loop.device());
    ASSERT_NE(nullptr, drive.handle);
    ASSERT_FALSE(loop.AttachOver(1024 * 1024).empty());

    EXPECT_TRUE(c.refused(drive));
    drive.handle.reset();
    EXPECT_TRUE(FileBytes(loop.image()) == std::string(kBytes, '\x5A'));
  }
}

// A FUSE image whose server exits after lastRequest reads and writes,
// under a loop device; everything is undone when the object goes.
class VanishingDisk {
 public:
  VanishingDisk(uint64_t bytes, long lastRequest) : dir_(test::CommandOutput("mktemp -d")) {
    mount_ = dir_ + "/fuse";
    mkdir(mount_.c_str(), 0755);
    server_ = fork();
    if (server_ == 0) {
      const std::string size = std::to_string(bytes), last = std::to_string(lastRequest);
      execl(KVX_FAILING_IMAGE, KVX_FAILING_IMAGE, mount_.c_str(), size.c_str(), size.c_str(),
            last.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string image = mount_ + "/disk.img";
    for (int i = 0; i < 100 && access(image.c_str(), F_OK) != 0; ++i) usleep(20000);
    device_ = test::CommandOutput("losetup --find --show " + image);
    if (device_.rfind("/dev/loop", 0) != 0) device_.clear();
  }
  ~VanishingDisk() {
    if (!device_.empty()) test::RunCommand("losetup --detach " + device_);
    if (server_ > 0) kill(server_, SIGTERM);
    test::RunCommand("umount --lazy " + mount_);
    if (server_ > 0) waitpid(server_, nullptr, 0);
    test::RunCommand("rm -rf " + dir_);
  }
  const std::string& device() const { return device_; }

 private:
  std::string dir_, mount_, device_;
  pid_t server_ = -1;
};

// A disk that goes away mid-erase (the loop device's FUSE server exits:
// every transfer fails with EIO, the sectors written a moment ago too)
// ends the run as gone, with no failed block counted.
TEST(EraseLoopTest, ADiskThatGoesAwayEndsTheRun) {
  if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
    GTEST_SKIP() << "FUSE and loop devices need root and /dev/fuse";
  // 2,500 blocks of 52 sectors, each one write; the disk's probes before
  // the run read a few dozen times.
  constexpr uint64_t kBytes = 64 * 1024 * 1024;
  VanishingDisk disk(kBytes, 500);
  if (disk.device().empty()) GTEST_SKIP() << "no loop device over the FUSE image";
  DriveRecord drive;
  drive.devicePath = disk.device();
  drive.sectorCount = kBytes / 512;
  drive.bytesPerSector = 512;
  drive.handle = LinuxDiskSystem({disk.device()}).OpenDiskForWriting(disk.device());
  ASSERT_NE(nullptr, drive.handle);
  EraseRequest request;
  request.drive = drive;
  const RunOutcome<EraseResult> outcome = EraseOnWorker(std::move(request));
  EXPECT_EQ(RunEnd::kDiskGone, outcome.end);
  EXPECT_EQ(0, EraseWriteErrors(outcome.result));
  EXPECT_TRUE(Damaged(outcome.result).empty());
  EXPECT_GT(outcome.result.blocksDone, 0) << "the server went away mid-run";
}

}  // namespace
}  // namespace kvx
