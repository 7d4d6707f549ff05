// The writing handle of one run: every call goes to the device, except
// that the first write asks once more whether the disk is in use, so that
// nothing attached or mounted after the warning was confirmed is
// overwritten.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/disk_handle.h"

namespace kvx {

class GuardedWriter : public DiskHandle {
 public:
  // inUse answers whether the disk is in use now; it is asked once, at
  // ReadyToWrite or the first write.
  GuardedWriter(std::shared_ptr<DiskHandle> device, std::function<bool()> inUse);

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override;
  int64_t Read(void* buffer, size_t length) override;
  // Asks inUse the first time; false from then on when it said so.
  bool ReadyToWrite() override;
  // -1 with EBUSY and nothing written when ReadyToWrite is false.
  int64_t Write(const void* buffer, size_t length) override;
  bool Flush() override;
  // The device's queue once ReadyToWrite; null (EBUSY) when it is not.
  std::unique_ptr<IoQueue> OpenQueue(unsigned depth) override;
  bool AcceptsScsiCommands() override { return device_->AcceptsScsiCommands(); }
  bool ScsiCommand(ScsiRequest& request) override { return device_->ScsiCommand(request); }
  bool NvmeAdmin(NvmeAdminRead command, void* data, size_t length) override {
    return device_->NvmeAdmin(command, data, length);
  }
  bool QueryProperties(DeviceProperties& out) override { return device_->QueryProperties(out); }
  bool Attached() override { return device_->Attached(); }
  int LastError() const override;

 private:
  enum class Check { kPending, kPassed, kRefused };

  std::shared_ptr<DiskHandle> device_;
  std::function<bool()> inUse_;
  Check check_ = Check::kPending;
  bool refused_ = false;  // the last call was refused
};

}  // namespace kvx
