// A test folder in memory: it logs every transfer of the files it makes,
// fails the transfers a test picks and knows whether its file still exists.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/test_file.h"

namespace kvx::test {

class FakeTestFolder : public TestFolder {
 public:
  struct Transfer {
    bool write = false;
    int64_t offset = 0;
    size_t length = 0;
  };

  int64_t freeBytes = int64_t{1} << 40;
  TestFileRefusal refusal = TestFileRefusal::kNone;
  size_t alignment = 4096;
  // Called before each transfer; false fails it with EIO.
  std::function<bool(const Transfer&)> onTransfer;

  std::vector<Transfer> transfers;
  int created = 0;
  int removed = 0;
  std::string lastFolder;

  bool FileExists() const { return created > removed; }

  int64_t FreeBytes(const std::string&) override { return freeBytes; }

  std::unique_ptr<TestFile> CreateExclusive(const std::string& folder,
                                            TestFileRefusal& result) override {
    lastFolder = folder;
    result = refusal;
    if (refusal != TestFileRefusal::kNone) return nullptr;
    ++created;
    return std::make_unique<File>(*this, folder + "/TESTFILE-FAKE.TMP");
  }

 private:
  class File : public TestFile {
   public:
    File(FakeTestFolder& folder, std::string path) : folder_(folder), path_(std::move(path)) {}
    ~File() override { ++folder_.removed; }
    int64_t WriteAt(const void*, size_t length, int64_t offset) override {
      return Move(true, length, offset);
    }
    int64_t ReadAt(void*, size_t length, int64_t offset) override {
      return Move(false, length, offset);
    }
    size_t Alignment() const override { return folder_.alignment; }
    const std::string& Path() const override { return path_; }

   private:
    int64_t Move(bool write, size_t length, int64_t offset) {
      const Transfer transfer{write, offset, length};
      folder_.transfers.push_back(transfer);
      if (folder_.onTransfer && !folder_.onTransfer(transfer)) {
        errno = EIO;
        return -1;
      }
      return static_cast<int64_t>(length);
    }
    FakeTestFolder& folder_;
    std::string path_;
  };
};

}  // namespace kvx::test
