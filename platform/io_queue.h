// Transfers kept in flight on one open file or disk: each queued at its
// own offset with its own buffer and answered on its own, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvx {

class DiskHandle;

struct IoRequest {
  bool write = false;
  void* buffer = nullptr;  // aligned as the file's direct I/O needs
  size_t length = 0;
  int64_t offset = 0;      // bytes from the start
  uint64_t tag = 0;        // handed back with the completion
};

struct IoCompletion {
  uint64_t tag = 0;
  int64_t result = 0;  // bytes moved, or -errno
};

class IoQueue {
 public:
  virtual ~IoQueue() = default;
  // How many transfers may be in flight at once.
  virtual unsigned Depth() const = 0;
  // Queues one transfer (the kernel gets it at the next Wait); false when
  // Depth() are in flight already.
  virtual bool Queue(const IoRequest& request) = 0;
  // Hands what is queued to the kernel and waits for the next completion;
  // false with nothing in flight, or when the wait itself failed (errno).
  virtual bool Wait(IoCompletion& out) = 0;
  // Transfers queued or in flight, not yet handed back by Wait.
  virtual unsigned InFlight() const = 0;
};

// An io_uring of depth entries over fd, used by the thread that opened it
// only; null (errno kept) where the kernel gives none.
std::unique_ptr<IoQueue> OpenUringQueue(int fd, unsigned depth);

// One transfer at a time through a handle's Seek, Read and Write, each
// run when it is queued: the queue of a disk that has no ring (the fakes).
std::unique_ptr<IoQueue> OpenSerialQueue(DiskHandle& disk, unsigned depth);

}  // namespace kvx
