// Folder listings for the folder walk: one filesystem, no symbolic links
// followed, folders opened relative to their parent so paths have no
// length limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// What one folder holds directly.
struct FolderListing {
  std::vector<std::string> folders;  // raw names of the sub-folders on the same filesystem
  int32_t fileCount = 0;             // every entry that is not a folder
  uint64_t fileBytes = 0;            // their apparent sizes
};

class FolderReader {
 public:
  virtual ~FolderReader() = default;

  // Opens a volume's root folder; a handle, or -1 on failure.
  virtual int OpenRoot(const std::string& path) = 0;
  // Opens the sub-folder name of an open folder, neither through a symbolic
  // link nor onto another filesystem; a handle, or -1.
  virtual int OpenChild(int folder, const std::string& name) = 0;
  // Lists an open folder; false when it cannot be read.
  virtual bool List(int folder, FolderListing& out) = 0;
  // The filesystem an open folder lies on (its device number); 0 when unknown.
  virtual uint64_t FilesystemOf(int folder) = 0;
  virtual void Close(int folder) = 0;
};

// The kernel's folders: openat, getdents64 and fstatat without following links.
class LinuxFolderReader : public FolderReader {
 public:
  int OpenRoot(const std::string& path) override;
  int OpenChild(int folder, const std::string& name) override;
  bool List(int folder, FolderListing& out) override;
  uint64_t FilesystemOf(int folder) override;
  void Close(int folder) override;

 private:
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};

}  // namespace kvx
