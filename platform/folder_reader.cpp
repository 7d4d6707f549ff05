#include "platform/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace kvx {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
constexpr unsigned kStatMask = STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO | STATX_MNT_ID;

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

// An entry of an open folder, or the folder itself for the name "".
bool StatAt(int folder, const char* name, struct statx& out) {
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
  return statx(folder, name, flags, kStatMask, &out) == 0;
}

FileId IdOfStat(const struct statx& st) {
  return {static_cast<uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)), st.stx_ino};
}

// A bind mount of the same filesystem keeps the device number but has a
// mount ID of its own (both IDs read 0 on a kernel that gives none).
bool SameMount(const struct statx& a, const struct statx& b) {
  return IdOfStat(a).device == IdOfStat(b).device && a.stx_mnt_id == b.stx_mnt_id;
}

}  // namespace

int LinuxFolderReader::OpenRoot(const std::string& path) {
  return open(path.c_str(), kFolderFlags);
}

int LinuxFolderReader::OpenChild(int folder, const std::string& name) {
  struct statx parent {};
  if (!StatAt(folder, "", parent)) return -1;
  const int fd = openat(folder, name.c_str(), kFolderFlags);
  if (fd < 0) return -1;
  // The name may have become a mount point since it was listed.
  struct statx child {};
  const bool stated = StatAt(fd, "", child);
  if (stated && SameMount(child, parent)) return fd;
  const int error = stated ? EXDEV : errno;
  close(fd);
  errno = error;
  return -1;
}

int LinuxFolderReader::OpenParent(int folder) { return openat(folder, "..", kFolderFlags); }

bool LinuxFolderReader::List(int folder, FolderListing& out) {
  out = FolderListing{};
  struct statx self {};
  if (!StatAt(folder, "", self)) return false;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer_.data(), buffer_.size());
    if (got < 0) return false;
    if (got == 0) return true;
    for (long offset = 0; offset < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer_.data() + offset);
      offset += entry->d_reclen;
      if (IsDotOrDotDot(entry->d_name)) continue;
      struct statx st {};
      if (!StatAt(folder, entry->d_name, st)) {
        if (errno == ENOENT) continue;  // removed since it was listed
        return false;  // a folder without search permission, or a damaged entry
      }
      // An entry on another mount is a mount point: neither walked nor counted.
      if (!SameMount(st, self)) continue;
      if (S_ISDIR(st.stx_mode)) {
        out.folders.emplace_back(entry->d_name);
      } else if (st.stx_nlink > 1) {
        out.linkedFiles.push_back({IdOfStat(st), st.stx_size});
      } else {
        ++out.fileCount;
        out.fileBytes += st.stx_size;
      }
    }
  }
}

FileId LinuxFolderReader::IdOf(int folder) {
  struct statx st {};
  return StatAt(folder, "", st) ? IdOfStat(st) : FileId{};
}

void LinuxFolderReader::Close(int folder) { close(folder); }

}  // namespace kvx
