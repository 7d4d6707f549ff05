// The file benchmark's test file: a file of its own, created exclusively in
// a folder, moved unbuffered and write-through, removed only by its creator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/io_queue.h"

namespace kvx {

// Why a test file could not be made.
enum class TestFileRefusal {
  kNone,
  kFailed,      // the folder or the create failed (errno kept)
  kNoDirectIo,  // the filesystem caches whatever it is given (tmpfs) or refuses O_DIRECT
};

class TestFile {
 public:
  // Closes the file and removes it, if it is still the file this object made.
  virtual ~TestFile() = default;
  // Bytes written at offset, or -1 (errno kept).
  virtual int64_t WriteAt(const void* buffer, size_t length, int64_t offset) = 0;
  // Bytes read at offset, or -1 (errno kept).
  virtual int64_t ReadAt(void* buffer, size_t length, int64_t offset) = 0;
  // The alignment that buffers, offsets and lengths need.
  virtual size_t Alignment() const = 0;
  virtual const std::string& Path() const = 0;
  // Transfers kept up to depth in flight on the file; null where it has none.
  virtual std::unique_ptr<IoQueue> OpenQueue(unsigned /*depth*/) { return nullptr; }
};

class TestFolder {
 public:
  virtual ~TestFolder() = default;
  // Bytes an unprivileged writer may still use in folder's filesystem, or -1.
  virtual int64_t FreeBytes(const std::string& folder) = 0;
  // A new file named "TESTFILE…" in folder, never one that existed before;
  // null with refusal set when none could be made.
  virtual std::unique_ptr<TestFile> CreateExclusive(const std::string& folder,
                                                    TestFileRefusal& refusal) = 0;
  // The same, unbuffered but not write-through (each write done when the
  // device has it, as fio's direct=1 writes); none where the folder
  // cannot make one.
  virtual std::unique_ptr<TestFile> CreateUnsynced(const std::string& /*folder*/,
                                                   TestFileRefusal& refusal) {
    refusal = TestFileRefusal::kFailed;
    return nullptr;
  }
};

// The folders of this machine: files opened O_DIRECT | O_DSYNC (O_DIRECT
// alone, unsynced), their queues io_urings.
class LinuxTestFolder : public TestFolder {
 public:
  int64_t FreeBytes(const std::string& folder) override;
  std::unique_ptr<TestFile> CreateExclusive(const std::string& folder,
                                            TestFileRefusal& refusal) override;
  std::unique_ptr<TestFile> CreateUnsynced(const std::string& folder,
                                           TestFileRefusal& refusal) override;

 private:
  std::unique_ptr<TestFile> Create(const std::string& folder, TestFileRefusal& refusal, bool sync);
};

}  // namespace kvx
