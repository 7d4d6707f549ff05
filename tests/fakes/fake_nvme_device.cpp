#include "tests/fakes/fake_nvme_device.h"

#include <cstring>

#include "tests/fakes/fake_ata_device.h"

namespace kvx::test {

bool FakeNvmeDisk::NvmeAdmin(NvmeAdminRead command, void* data, size_t length) {
  reads.push_back(command);
  const std::vector<uint8_t>* answer = &smartLog;
  if (command == NvmeAdminRead::IdentifyController) answer = &identifyController;
  if (command == NvmeAdminRead::IdentifyNamespace) answer = &identifyNamespace;
  if (command == NvmeAdminRead::SelfTestLog) answer = &selfTestLog;
  if (command == NvmeAdminRead::ErrorLog) {
    if (errorLog.size() < length) return false;
    std::memcpy(data, errorLog.data(), length);
    return true;
  }
  if (answer->empty() || answer->size() != length) return false;
  std::memcpy(data, answer->data(), length);
  return true;
}

bool FakeNvmeDisk::NvmeDeviceSelfTest(uint8_t code) {
  selfTestCodes.push_back(code);
  return true;
}

std::shared_ptr<FakeNvmeDisk> RecordedQemuNvme(const std::string& drivesDir,
                                               const std::string& path) {
  const std::string dir = drivesDir + "/";
  auto disk = std::make_shared<FakeNvmeDisk>(1, 512, path);
  disk->identifyController = LoadHexDump(dir + "identify-ctrl-qemu-nvme.hex");
  disk->identifyNamespace = LoadHexDump(dir + "identify-ns-qemu-nvme.hex");
  disk->smartLog = LoadHexDump(dir + "smart-log-qemu-nvme.hex");
  disk->properties = {"", "QEMU NVMe Ctrl", "", 64 << 20, 512};
  return disk;
}

}  // namespace kvx::test
