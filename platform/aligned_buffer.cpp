#include "platform/aligned_buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kvx {

AlignedBuffer::AlignedBuffer(size_t size) {
  const size_t rounded = (size + kIoAlignment - 1) / kIoAlignment * kIoAlignment;
  void* p = nullptr;
  if (rounded != 0 && posix_memalign(&p, kIoAlignment, rounded) == 0) {
    std::memset(p, 0, rounded);
    data_ = static_cast<uint8_t*>(p);
    size_ = size;
  }
}

AlignedBuffer::~AlignedBuffer() { reset(); }

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void AlignedBuffer::reset() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace kvx
