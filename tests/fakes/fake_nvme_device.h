// An NVMe disk in memory: answers the admin reads from structures a test
// supplies (an empty one fails with EIO) and records each read it was sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/fake_disk.h"

namespace kvx::test {

class FakeNvmeDisk : public FakeDisk {
 public:
  FakeNvmeDisk(uint64_t sectors, uint32_t sectorSize, std::string path = "/dev/nvme-fake")
      : FakeDisk(sectors, sectorSize, std::move(path)) {}

  std::vector<uint8_t> identifyController;  // 4096 bytes
  std::vector<uint8_t> identifyNamespace;   // 4096 bytes
  std::vector<uint8_t> smartLog;            // 512 bytes
  std::vector<uint8_t> selfTestLog;         // 564 bytes
  std::vector<uint8_t> errorLog;            // entries of 64 bytes; a read takes the first ones
  std::vector<NvmeAdminRead> reads;
  std::vector<uint8_t> selfTestCodes;       // every Device Self-test sent, accepted

  bool NvmeAdmin(NvmeAdminRead command, void* data, size_t length) override;
  bool NvmeDeviceSelfTest(uint8_t code) override;
};

// The VM rig's emulated NVMe drive (64 MiB), answered from its recorded
// structures in drivesDir (tests/data/drives).
std::shared_ptr<FakeNvmeDisk> RecordedQemuNvme(const std::string& drivesDir,
                                               const std::string& path = "/dev/nvme0n1");

}  // namespace kvx::test
