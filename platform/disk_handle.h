// An open disk: sector I/O with file-pointer semantics and SCSI command
// pass-through on the same device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/io_queue.h"

namespace kvx {

enum class DataDirection { None, FromDevice, ToDevice };

// One SCSI command as SG_IO carries it, with what the device answered.
struct ScsiRequest {
  std::array<uint8_t, 16> cdb{};
  uint8_t cdbLength = 0;
  DataDirection direction = DataDirection::None;
  void* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t timeoutMs = 60000;

  uint8_t status = 0;         // SCSI status byte (0 = GOOD, 2 = CHECK CONDITION)
  uint16_t hostStatus = 0;    // non-zero: the transport failed the command
  uint16_t driverStatus = 0;  // driver status without its sense-valid bit
  std::array<uint8_t, 32> sense{};
  uint8_t senseLength = 0;
  int32_t residual = 0;
};

// What a device says about itself without any command (sysfs or the file).
struct DeviceProperties {
  std::string vendor;
  std::string product;
  std::string revision;
  uint64_t sizeBytes = 0;
  uint32_t logicalBlockSize = 0;
};

// The NVMe admin reads the program sends; each fills one structure of a
// fixed size (Identify: 4096 bytes, the SMART / Health log: 512, the Device
// Self-test log: 564) or, the Error Information log, a whole number of its
// 64-byte entries.
enum class NvmeAdminRead {
  IdentifyController,
  IdentifyNamespace,
  SmartHealthLog,
  SelfTestLog,
  ErrorLog
};

class DiskHandle {
 public:
  virtual ~DiskHandle() = default;

  // The device path this handle was opened on.
  virtual const std::string& Path() const = 0;

  // lseek(SEEK_SET): the new offset, or -1.
  virtual int64_t Seek(int64_t offset) = 0;
  // read()/write() at the current offset: bytes moved, or -1.
  virtual int64_t Read(void* buffer, size_t length) = 0;
  virtual int64_t Write(const void* buffer, size_t length) = 0;
  // Whether writes may begin: a writing handle asks once whether the disk
  // is in use by now and, if it is, refuses this and every write (EBUSY in
  // LastError). Its first Write asks by itself; a caller that times its
  // writes asks before the clock runs.
  virtual bool ReadyToWrite() { return true; }
  // fdatasync(): whether every write so far has reached the device (false if it cannot tell).
  virtual bool Flush() { return false; }
  // Transfers kept up to depth in flight at offsets of their own (the file
  // pointer is left alone); by default one at a time through Seek, Read
  // and Write. Null where none can be had (errno in LastError). Only the
  // thread that opened a queue may use it.
  virtual std::unique_ptr<IoQueue> OpenQueue(unsigned depth) { return OpenSerialQueue(*this, depth); }

  // Whether the device takes SCSI commands at all (SG_GET_VERSION_NUM).
  virtual bool AcceptsScsiCommands() = 0;
  // Sends one command; false when it could not be sent (errno in LastError).
  virtual bool ScsiCommand(ScsiRequest& request) = 0;

  // Runs one NVMe admin read into data (length bytes, the structure's size);
  // false when the device is no NVMe namespace or the command failed.
  virtual bool NvmeAdmin(NvmeAdminRead /*command*/, void* /*data*/, size_t /*length*/) {
    return false;
  }

  // Sends Device Self-test with the self-test code (1 short, 2 extended,
  // 0Fh abort) for every namespace; false when the device is no NVMe
  // namespace or the controller refused (EIO in LastError).
  virtual bool NvmeDeviceSelfTest(uint8_t /*code*/) { return false; }

  // The device's identity and size without commands; false if unknown.
  virtual bool QueryProperties(DeviceProperties& out) = 0;

  // Whether the device is still attached to the system (a block device
  // still listed in sysfs); true when the handle cannot tell.
  virtual bool Attached() { return true; }

  // errno of the last failed call.
  virtual int LastError() const = 0;
};

}  // namespace kvx
