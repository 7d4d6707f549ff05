#include "platform/io_queue.h"

#include <liburing.h>

#include <cerrno>
#include <deque>

#include "platform/disk_handle.h"

namespace kvx {

namespace {

class UringQueue : public IoQueue {
 public:
  explicit UringQueue(int fd, unsigned depth) : fd_(fd), depth_(depth) {}
  ~UringQueue() override {
    // The kernel may still write into buffers the caller is about to free.
    IoCompletion ignored;
    while (inFlight_ > 0 && Wait(ignored)) {
    }
    if (initialized_) io_uring_queue_exit(&ring_);
  }

  bool Init() {
    // One thread submits and reaps: the kernel then runs completion work
    // only when that thread waits, not by interrupting it. Older kernels
    // refuse the flags; the ring then works without them.
    int error = io_uring_queue_init(
        depth_, &ring_, IORING_SETUP_COOP_TASKRUN | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN);
    if (error == -EINVAL) error = io_uring_queue_init(depth_, &ring_, 0);
    if (error < 0) errno = -error;
    initialized_ = error == 0;
    return initialized_;
  }

  unsigned Depth() const override { return depth_; }
  unsigned InFlight() const override { return inFlight_; }

  bool Queue(const IoRequest& request) override {
    if (inFlight_ >= depth_) return false;
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    if (!sqe) return false;
    if (request.write) {
      io_uring_prep_write(sqe, fd_, request.buffer, static_cast<unsigned>(request.length),
                          static_cast<uint64_t>(request.offset));
    } else {
      io_uring_prep_read(sqe, fd_, request.buffer, static_cast<unsigned>(request.length),
                         static_cast<uint64_t>(request.offset));
    }
    io_uring_sqe_set_data64(sqe, request.tag);
    ++inFlight_;
    return true;
  }

  bool Wait(IoCompletion& out) override {
    if (inFlight_ == 0) return false;
    io_uring_cqe* cqe = nullptr;
    int error = 0;
    do {
      // Completions already there are handed back without a call; what
      // was queued meanwhile goes to the kernel with the next wait, in one
      // call that also waits for the next completion.
      error = io_uring_peek_cqe(&ring_, &cqe);
      if (error == -EAGAIN) {
        const int submitted = io_uring_submit_and_wait(&ring_, 1);
        error = submitted < 0 ? submitted : io_uring_peek_cqe(&ring_, &cqe);
      }
    } while (error == -EINTR || error == -EAGAIN);
    if (error < 0 || !cqe) {
      errno = error < 0 ? -error : EIO;
      return false;
    }
    out.tag = io_uring_cqe_get_data64(cqe);
    out.result = cqe->res;
    io_uring_cqe_seen(&ring_, cqe);
    --inFlight_;
    return true;
  }

 private:
  int fd_;
  unsigned depth_;
  unsigned inFlight_ = 0;
  bool initialized_ = false;
  io_uring ring_{};
};

class SerialQueue : public IoQueue {
 public:
  SerialQueue(DiskHandle& disk, unsigned depth) : disk_(disk), depth_(depth) {}
  unsigned Depth() const override { return depth_; }
  unsigned InFlight() const override { return static_cast<unsigned>(done_.size()); }

  bool Queue(const IoRequest& request) override {
    if (done_.size() >= depth_) return false;
    int64_t moved = -1;
    if (disk_.Seek(request.offset) == request.offset) {
      moved = request.write ? disk_.Write(request.buffer, request.length)
                            : disk_.Read(request.buffer, request.length);
    }
    done_.push_back({request.tag, moved < 0 ? -static_cast<int64_t>(disk_.LastError()) : moved});
    return true;
  }

  bool Wait(IoCompletion& out) override {
    if (done_.empty()) return false;
    out = done_.front();
    done_.pop_front();
    return true;
  }

 private:
  DiskHandle& disk_;
  unsigned depth_;
  std::deque<IoCompletion> done_;
};

}  // namespace

std::unique_ptr<IoQueue> OpenUringQueue(int fd, unsigned depth) {
  auto queue = std::make_unique<UringQueue>(fd, depth);
  if (depth == 0 || !queue->Init()) return nullptr;
  return queue;
}

std::unique_ptr<IoQueue> OpenSerialQueue(DiskHandle& disk, unsigned depth) {
  return std::make_unique<SerialQueue>(disk, depth == 0 ? 1 : depth);
}

}  // namespace kvx
