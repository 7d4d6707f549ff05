#include "tests/integration/loop_device.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvx::test {

bool RunCommand(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

LoopDevice::LoopDevice(uint64_t sizeBytes, uint32_t sectorSize, const std::string& device) {
  char pattern[] = "/tmp/kvx-loop-XXXXXX";
  if (!mkdtemp(pattern)) return;
  dir_ = pattern;
  image_ = dir_ + "/disk.img";
  const int fd = open(image_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool sized = ftruncate(fd, static_cast<off_t>(sizeBytes)) == 0;
  close(fd);
  if (!sized) return;
  // Other tests may grab the same free loop device at the same moment.
  const std::string where = device.empty() ? std::string("--find") : device;
  for (int attempt = 0; attempt < 3 && device_.empty(); ++attempt) {
    device_ = CommandOutput("losetup --show --partscan --sector-size " +
                            std::to_string(sectorSize) + " " + where + " " + image_);
  }
}

LoopDevice::~LoopDevice() {
  for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
    if (!RunCommand("umount " + *it)) RunCommand("umount --lazy " + *it);
  }
  for (auto it = teardown_.rbegin(); it != teardown_.rend(); ++it) RunCommand(*it);
  Detach();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void LoopDevice::Detach() {
  if (device_.empty()) return;
  RunCommand("partx --delete " + device_);
  RunCommand("losetup --detach " + device_);
  // The kernel lets go of the image only once nobody (a probe, another
  // test's scan) holds the device open any more: wait for that, so the
  // image is really free when Detach returns.
  const std::string backing =
      "/sys/block/" + std::filesystem::path(device_).filename().string() + "/loop/backing_file";
  for (int i = 0; i < 500 && std::filesystem::exists(backing); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  device_.clear();
}

std::string LoopDevice::PartitionPath(int number) const {
  return device_ + "p" + std::to_string(number);
}

bool LoopDevice::MakeDataAndFatVolumes(const std::string& sfdiskScript) {
  return Partition(sfdiskScript) &&
         RunCommand("mkfs.ext4 -q -F -L KVXDATA " + PartitionPath(1)) &&
         RunCommand("mkfs.vfat -n KVXFAT -i 1A2B3C4D " + PartitionPath(2));
}

bool LoopDevice::Partition(const std::string& sfdiskScript) {
  const std::string script = dir_ + "/layout.sfdisk";
  std::ofstream(script) << sfdiskScript;
  if (!RunCommand("sfdisk --quiet --no-reread --no-tell-kernel " + device_ + " < " + script)) {
    return false;
  }
  // partx adds what the kernel's own table parsers (if any) left out.
  if (!RunCommand("partx --update " + device_)) return false;
  std::istringstream numbers(CommandOutput("partx --show --noheadings --output NR " + device_));
  for (int number; numbers >> number;) {
    // With udev the node may come a moment after the partition.
    struct stat st {};
    for (int waited = 0; stat(PartitionPath(number).c_str(), &st) != 0; ++waited) {
      if (waited == 100) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

std::string LoopDevice::AttachOver(uint64_t offset) {
  const std::string over =
      CommandOutput("losetup --find --show --offset " + std::to_string(offset) + " " + device_);
  if (over.rfind("/dev/loop", 0) != 0) return {};
  OnTeardown("losetup --detach " + over);
  return over;
}

std::string LoopDevice::Mount(const std::string& device, const std::string& options) {
  const std::string point = dir_ + "/mnt" + std::to_string(mounts_.size());
  std::error_code ec;
  std::filesystem::create_directory(point, ec);
  const std::string flags = options.empty() ? "" : "-o " + options + " ";
  if (ec || !RunCommand("mount " + flags + device + " " + point)) return {};
  mounts_.push_back(point);
  return point;
}

}  // namespace kvx::test
