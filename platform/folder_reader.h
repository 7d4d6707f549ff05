// Folder listings for the folder walk: one mount, no symbolic links
// followed, folders opened relative to their parent so paths have no
// length limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// A file or folder as the kernel tells them apart: device number and inode.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// A file with more than one link, whose bytes a walk counts once.
struct LinkedFile {
  FileId id;
  uint64_t bytes = 0;  // its apparent size
};

// What one folder holds directly; entries on another mount are left out.
struct FolderListing {
  std::vector<std::string> folders;     // raw names of the sub-folders
  int32_t fileCount = 0;                // every other entry with a single link
  uint64_t fileBytes = 0;               // their apparent sizes
  std::vector<LinkedFile> linkedFiles;  // the entries with several links
};

class FolderReader {
 public:
  virtual ~FolderReader() = default;

  // Opens a volume's root folder; a handle, or -1 with errno set.
  virtual int OpenRoot(const std::string& path) = 0;
  // Opens the sub-folder name of an open folder, neither through a symbolic
  // link nor onto another mount (-1 with errno EXDEV); a handle, or -1.
  virtual int OpenChild(int folder, const std::string& name) = 0;
  // Opens the folder that holds an open folder (its ".."); a handle, or -1.
  virtual int OpenParent(int folder) = 0;
  // Lists an open folder; false with errno set when it or one of its
  // entries cannot be read.
  virtual bool List(int folder, FolderListing& out) = 0;
  // The identity of an open folder; zeros when unknown.
  virtual FileId IdOf(int folder) = 0;
  virtual void Close(int folder) = 0;
};

// The kernel's folders: openat, getdents64 and statx without following
// links; mounts told apart by their mount IDs, bind mounts included.
class LinuxFolderReader : public FolderReader {
 public:
  int OpenRoot(const std::string& path) override;
  int OpenChild(int folder, const std::string& name) override;
  int OpenParent(int folder) override;
  bool List(int folder, FolderListing& out) override;
  FileId IdOf(int folder) override;
  void Close(int folder) override;

 private:
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};

}  // namespace kvx
