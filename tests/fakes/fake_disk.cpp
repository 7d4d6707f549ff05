#include "tests/fakes/fake_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvx::test {

FakeDisk::FakeDisk(uint64_t sectors, uint32_t sectorSize, std::string path)
    : path_(std::move(path)), content_(sectors * sectorSize), size_(content_.size()) {
  properties.sizeBytes = size_;
  properties.logicalBlockSize = sectorSize;
}

void FakeDisk::SetSparseSize(uint64_t sectors) {
  size_ = std::max<uint64_t>(sectors * properties.logicalBlockSize, content_.size());
  properties.sizeBytes = size_;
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
  const __int128 end = static_cast<__int128>(offset) + static_cast<__int128>(length) - 1;
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& r) { return offset <= r.last && end >= r.first; });
}

int64_t FakeDisk::Move(void* in, const void* out, size_t length, bool write) {
  const Transfer t{position_, length, write};
  transfers_.push_back(t);
  if (onTransfer) onTransfer(t);
  if (lostError_ != 0) {
    lastError_ = lostError_;
    return -1;
  }
  if (Fails(write ? writeFailures_ : readFailures_, position_, length)) {
    lastError_ = EIO;
    return -1;
  }
  const uint64_t at = static_cast<uint64_t>(position_);
  size_t n = at >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(length, size_ - at));
  if (shortTransfer_ != 0) n = std::min(n, shortTransfer_);
  if (!write) {
    for (const Range& r : shortReads_) {
      if (position_ > r.last || position_ + static_cast<int64_t>(n) <= r.first) continue;
      if (position_ >= r.first) {
        lastError_ = EIO;
        return -1;
      }
      n = std::min(n, static_cast<size_t>(r.first - position_));
    }
  }
  // The part within the stored content; the rest is the sparse zeros.
  const size_t stored = at >= content_.size() ? 0 : std::min(n, content_.size() - at);
  if (write) {
    if (stored != 0) std::memcpy(content_.data() + at, out, stored);
  } else {
    if (stored != 0) std::memcpy(in, content_.data() + at, stored);
    if (fillSparse_) std::memset(static_cast<uint8_t*>(in) + stored, 0, n - stored);
  }
  position_ += static_cast<int64_t>(n);
  return static_cast<int64_t>(n);
}

int64_t FakeDisk::Read(void* buffer, size_t length) { return Move(buffer, nullptr, length, false); }

int64_t FakeDisk::Write(const void* buffer, size_t length) {
  return Move(nullptr, buffer, length, true);
}

bool FakeDisk::Flush() {
  flushes_.push_back(transfers_.size());
  if (!failFlushes_ && lostError_ == 0) return true;
  lastError_ = lostError_ != 0 ? lostError_ : EIO;
  return false;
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
