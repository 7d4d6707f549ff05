// An in-memory disk: sector content, injected failures, short transfers,
// a log of every transfer, and an optional SCSI responder. Transfers stop
// at the disk's end, as a device's read() does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/disk_handle.h"

namespace kvx::test {

class FakeDisk : public DiskHandle {
 public:
  FakeDisk(uint64_t sectors, uint32_t sectorSize, std::string path = "/dev/fake");

  struct Transfer {
    int64_t offset;
    size_t length;
    bool write;
  };

  // Byte ranges [first, last] whose reads (writes) fail with EIO.
  void FailReads(int64_t first, int64_t last) { readFailures_.push_back({first, last}); }
  void FailWrites(int64_t first, int64_t last) { writeFailures_.push_back({first, last}); }
  // Reads that reach into the byte range [first, last] stop before it, as
  // a read does that meets an unreadable sector after good ones; a read
  // that starts inside it fails with EIO.
  void ShortenReads(int64_t first, int64_t last) { shortReads_.push_back({first, last}); }
  // Flush fails with EIO from now on.
  void FailFlushes() { failFlushes_ = true; }
  // From now on every transfer and flush fails with error, as on a disk
  // that went away, and Attached() answers attached.
  void FailFromNow(int error, bool attached = true) {
    lostError_ = error;
    attached_ = attached;
  }
  // Transfers move at most this many bytes (0 = no limit).
  void SetShortTransfer(size_t maxBytes) { shortTransfer_ = maxBytes; }
  // The disk holds sectors in all; those past the stored content read as
  // zeros and take in writes without keeping them, so a test can have a
  // disk of terabytes. Without it the disk ends with its content.
  void SetSparseSize(uint64_t sectors);
  // Reads past the stored content leave the buffer as it was instead of
  // zeroing it: a harness that never looks at the data moves gigabytes
  // without the cost.
  void SkipSparseFill() { fillSparse_ = false; }

  std::vector<uint8_t>& content() { return content_; }
  const std::vector<Transfer>& transfers() const { return transfers_; }
  // How many transfers had been made at each Flush, in order.
  const std::vector<size_t>& flushes() const { return flushes_; }
  int64_t position() const { return position_; }

  // Called before each transfer completes (a test advances its clock here).
  std::function<void(const Transfer&)> onTransfer;
  // Answers SCSI commands; without one, commands cannot be sent (ENOTTY).
  std::function<bool(ScsiRequest&)> scsiResponder;
  DeviceProperties properties;

  const std::string& Path() const override { return path_; }
  int64_t Seek(int64_t offset) override;
  int64_t Read(void* buffer, size_t length) override;
  int64_t Write(const void* buffer, size_t length) override;
  bool Flush() override;
  bool AcceptsScsiCommands() override { return static_cast<bool>(scsiResponder); }
  bool ScsiCommand(ScsiRequest& request) override;
  bool QueryProperties(DeviceProperties& out) override;
  bool Attached() override { return attached_; }
  int LastError() const override { return lastError_; }

 private:
  struct Range {
    int64_t first, last;
  };
  bool Fails(const std::vector<Range>& ranges, int64_t offset, size_t length) const;
  int64_t Move(void* in, const void* out, size_t length, bool write);

  std::string path_;
  std::vector<uint8_t> content_;
  std::vector<Range> readFailures_, writeFailures_, shortReads_;
  std::vector<Transfer> transfers_;
  std::vector<size_t> flushes_;
  bool failFlushes_ = false;
  int lostError_ = 0;  // every transfer fails with it when set
  bool attached_ = true;
  bool fillSparse_ = true;
  uint64_t size_ = 0;  // bytes, at least the content's
  size_t shortTransfer_ = 0;
  int64_t position_ = 0;
  int lastError_ = 0;
};

}  // namespace kvx::test
