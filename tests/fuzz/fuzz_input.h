// Reads a fuzzer's bytes front to back as the fields a harness needs; past
// the end every read gives zeros or nothing, so any input is a valid one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }

  // The next sizeof(T) bytes, little-endian.
  template <typename T>
  T Take() {
    T value = 0;
    for (size_t i = 0; i < sizeof(T) && !empty(); ++i)
      value = static_cast<T>(value | static_cast<T>(static_cast<T>(data_[at_++]) << (8 * i)));
    return value;
  }

  // The next count bytes, fewer at the end.
  std::vector<uint8_t> Bytes(size_t count) {
    const size_t n = std::min(count, size_ - at_);
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + n);
    at_ += n;
    return bytes;
  }

  // A block preceded by its length as a T.
  template <typename T = uint8_t>
  std::vector<uint8_t> Sized() {
    return Bytes(Take<T>());
  }

  std::string SizedText() {
    const std::vector<uint8_t> bytes = Sized();
    return std::string(bytes.begin(), bytes.end());
  }

  // Everything that is left.
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace kvx::fuzz
