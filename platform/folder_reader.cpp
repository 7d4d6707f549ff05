#include "platform/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace kvx {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// The record layout getdents64 fills.
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

int LinuxFolderReader::OpenRoot(const std::string& path) {
  return open(path.c_str(), kFolderFlags);
}

int LinuxFolderReader::OpenChild(int folder, const std::string& name) {
  struct stat parent {};
  if (fstat(folder, &parent) != 0) return -1;
  const int fd = openat(folder, name.c_str(), kFolderFlags);
  if (fd < 0) return -1;
  // The name may have become a mount point since it was listed.
  struct stat child {};
  if (fstat(fd, &child) != 0 || child.st_dev != parent.st_dev) {
    close(fd);
    return -1;
  }
  return fd;
}

bool LinuxFolderReader::List(int folder, FolderListing& out) {
  out = FolderListing{};
  struct stat self {};
  if (fstat(folder, &self) != 0) return false;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer_.data(), buffer_.size());
    if (got < 0) return false;
    if (got == 0) return true;
    for (long offset = 0; offset < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer_.data() + offset);
      offset += entry->d_reclen;
      if (IsDotOrDotDot(entry->d_name)) continue;
      struct stat st {};
      if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // A folder on another filesystem is a mount point: neither walked nor counted.
        if (st.st_dev == self.st_dev) out.folders.emplace_back(entry->d_name);
      } else {
        ++out.fileCount;
        out.fileBytes += static_cast<uint64_t>(st.st_size);
      }
    }
  }
}

uint64_t LinuxFolderReader::FilesystemOf(int folder) {
  struct stat st {};
  return fstat(folder, &st) == 0 ? static_cast<uint64_t>(st.st_dev) : 0;
}

void LinuxFolderReader::Close(int folder) { close(folder); }

}  // namespace kvx
