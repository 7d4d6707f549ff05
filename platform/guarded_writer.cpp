#include "platform/guarded_writer.h"

#include <cerrno>

namespace kvx {

GuardedWriter::GuardedWriter(std::shared_ptr<DiskHandle> device, std::function<bool()> inUse)
    : device_(std::move(device)), inUse_(std::move(inUse)) {}

int64_t GuardedWriter::Seek(int64_t offset) {
  refused_ = false;
  return device_->Seek(offset);
}

int64_t GuardedWriter::Read(void* buffer, size_t length) {
  refused_ = false;
  return device_->Read(buffer, length);
}

bool GuardedWriter::ReadyToWrite() {
  if (check_ == Check::kPending) check_ = inUse_() ? Check::kRefused : Check::kPassed;
  refused_ = check_ == Check::kRefused;
  if (refused_) errno = EBUSY;
  return !refused_;
}

int64_t GuardedWriter::Write(const void* buffer, size_t length) {
  if (!ReadyToWrite()) return -1;
  return device_->Write(buffer, length);
}

std::unique_ptr<IoQueue> GuardedWriter::OpenQueue(unsigned depth) {
  if (!ReadyToWrite()) return nullptr;
  return device_->OpenQueue(depth);
}

bool GuardedWriter::Flush() {
  refused_ = false;
  return device_->Flush();
}

int GuardedWriter::LastError() const { return refused_ ? EBUSY : device_->LastError(); }

}  // namespace kvx
