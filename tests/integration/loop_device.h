// A loop device over a scratch image file, with the partitions,
// filesystems and mounts a test puts on it; everything is undone when the
// object goes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

// Runs a shell command quietly; true when it exits with 0.
bool RunCommand(const std::string& command);
// The standard output of a shell command, trailing newlines cut.
std::string CommandOutput(const std::string& command);

class LoopDevice {
 public:
  // Creates a sparse image of sizeBytes in a fresh directory and attaches
  // it with partition scanning and logical sectors of sectorSize bytes, to
  // the first free loop device or to `device` (/dev/loopN) when one is
  // named; attached() tells whether that worked.
  explicit LoopDevice(uint64_t sizeBytes, uint32_t sectorSize = 512,
                      const std::string& device = "");
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  bool attached() const { return !device_.empty(); }
  const std::string& device() const { return device_; }  // /dev/loopN
  const std::string& image() const { return image_; }
  const std::string& dir() const { return dir_; }  // scratch directory
  std::string PartitionPath(int number) const;

  // Writes a partition table (sfdisk script) and makes the kernel show
  // the partitions, also where it does not parse tables itself.
  bool Partition(const std::string& sfdiskScript);
  // Partitions the device as the script says, with an ext4 volume labelled
  // KVXDATA on partition 1 and a vfat volume KVXFAT (serial 1A2B-3C4D) on 2.
  bool MakeDataAndFatVolumes(const std::string& sfdiskScript);
  // Attaches a second loop device over this one from byte offset on, as
  // another program might; it is detached on teardown. "" on failure.
  std::string AttachOver(uint64_t offset);
  // Mounts device on a new directory under dir(), with mount's -o options
  // when given; "" on failure.
  std::string Mount(const std::string& device, const std::string& options = "");
  // A command run on teardown before the device is detached (pvremove ...).
  void OnTeardown(std::string command) { teardown_.push_back(std::move(command)); }
  // Detaches the device now; the image stays for the test to read.
  void Detach();

 private:
  std::string dir_;
  std::string image_;
  std::string device_;
  std::vector<std::string> mounts_;
  std::vector<std::string> teardown_;
};

}  // namespace kvx::test

// Skips the test unless it runs as root and a loop device can be attached;
// the arguments after the name are LoopDevice's.
#define KVX_ATTACH_LOOP(name, ...)                              \
  if (geteuid() != 0) GTEST_SKIP() << "loop devices need root"; \
  ::kvx::test::LoopDevice name(__VA_ARGS__);                    \
  if (!name.attached()) GTEST_SKIP() << "losetup could not attach an image"
