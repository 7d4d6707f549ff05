#include "tests/fakes/fake_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvx::test {

FakeDisk::FakeDisk(uint64_t sectors, uint32_t sectorSize, std::string path)
    : path_(std::move(path)), content_(sectors * sectorSize) {
  properties.sizeBytes = content_.size();
  properties.logicalBlockSize = sectorSize;
}

int64_t FakeDisk::Seek(int64_t offset) {
  if (offset < 0) {
    lastError_ = EINVAL;
    return -1;
  }
  position_ = offset;
  return position_;
}

bool FakeDisk::Fails(const std::vector<Range>& ranges, int64_t offset, size_t length) const {
  const int64_t end = offset + static_cast<int64_t>(length) - 1;
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& r) { return offset <= r.last && end >= r.first; });
}

int64_t FakeDisk::Move(void* in, const void* out, size_t length, bool write) {
  const Transfer t{position_, length, write};
  transfers_.push_back(t);
  if (onTransfer) onTransfer(t);
  if (Fails(write ? writeFailures_ : readFailures_, position_, length)) {
    lastError_ = EIO;
    return -1;
  }
  const int64_t size = static_cast<int64_t>(content_.size());
  size_t n = position_ >= size ? 0 : std::min<size_t>(length, size - position_);
  if (shortTransfer_ != 0) n = std::min(n, shortTransfer_);
  if (write)
    std::memcpy(content_.data() + position_, out, n);
  else
    std::memcpy(in, content_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return static_cast<int64_t>(n);
}

int64_t FakeDisk::Read(void* buffer, size_t length) { return Move(buffer, nullptr, length, false); }

int64_t FakeDisk::Write(const void* buffer, size_t length) {
  return Move(nullptr, buffer, length, true);
}

bool FakeDisk::ScsiCommand(ScsiRequest& request) {
  if (!scsiResponder) {
    lastError_ = ENOTTY;
    return false;
  }
  return scsiResponder(request);
}

bool FakeDisk::QueryProperties(DeviceProperties& out) {
  out = properties;
  return true;
}

}  // namespace kvx::test
