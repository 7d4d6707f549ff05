// A disk with bad sectors for the unattended runs: a FUSE filesystem
// holding one image file, disk.img, of zeros whose reads fail with EIO from
// a given byte on, or in given byte ranges, as a drive's unreadable
// sectors do.
//
// usage: kvx_failing_image MOUNTPOINT SIZE_BYTES BAD [LAST_REQUEST]
// BAD is FIRST_BAD_BYTE (bad from there on) or FIRST-LAST[,FIRST-LAST...],
// ranges of bad bytes, both ends included.
// It serves in the foreground until the mount point is unmounted. With
// LAST_REQUEST the image also takes writes (and forgets them), and the
// server exits at that read or write, as a crashed one does: every transfer
// from then on fails with ENOTCONN, and the dead mount stays until it is
// unmounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr const char* kImage = "/disk.img";
off_t gSize = 0;
struct BadRange {
  off_t first, last;
};
std::vector<BadRange> gBad;
long gLastRequest = 0;  // 0: serve for ever, read-only
long gRequests = 0;

// The server's end in the middle of a request, unanswered.
void CountRequest() {
  if (gLastRequest != 0 && ++gRequests >= gLastRequest) std::_Exit(0);
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, kImage) != 0) return -ENOENT;
  st->st_mode = S_IFREG | (gLastRequest != 0 ? 0644 : 0444);
  st->st_nlink = 1;
  st->st_size = gSize;
  return 0;
}

int ReadDir(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(entries, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(entries, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(entries, kImage + 1, nullptr, 0, FUSE_FILL_DIR_PLUS);
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  if (std::strcmp(path, kImage) != 0) return -ENOENT;
  if ((file->flags & O_ACCMODE) != O_RDONLY && gLastRequest == 0) return -EROFS;
  // Every read reaches Read: no page cache hides or spreads the bad range.
  file->direct_io = 1;
  return 0;
}

// A request that touches a bad byte fails whole, as a drive's read does.
int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  CountRequest();
  if (offset >= gSize) return 0;
  const size_t length = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(size), gSize - offset));
  for (const BadRange& bad : gBad)
    if (offset <= bad.last && offset + static_cast<off_t>(length) > bad.first) return -EIO;
  std::memset(buffer, 0, length);
  return static_cast<int>(length);
}

int Write(const char*, const char*, size_t size, off_t offset, fuse_file_info*) {
  CountRequest();
  if (offset >= gSize) return -ENOSPC;
  return static_cast<int>(std::min<off_t>(static_cast<off_t>(size), gSize - offset));
}

// "N" or "A-B,C-D": the ranges of bad bytes.
std::vector<BadRange> ParseBad(const char* text) {
  std::vector<BadRange> ranges;
  char* end = nullptr;
  for (;;) {
    BadRange r{std::strtoll(text, &end, 10), std::numeric_limits<off_t>::max()};
    if (*end == '-') r.last = std::strtoll(end + 1, &end, 10);
    ranges.push_back(r);
    if (*end != ',') break;
    text = end + 1;
  }
  return ranges;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s MOUNTPOINT SIZE_BYTES BAD [LAST_REQUEST]\n",
                 argv[0]);
    return 2;
  }
  gSize = std::strtoll(argv[2], nullptr, 10);
  gBad = ParseBad(argv[3]);
  if (argc == 5) gLastRequest = std::strtol(argv[4], nullptr, 10);
  fuse_operations operations{};
  operations.getattr = GetAttr;
  operations.readdir = ReadDir;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  char foreground[] = "-f";
  char singleThreaded[] = "-s";
  char readOnly[] = "-oro,default_permissions,fsname=kvx_failing_image";
  char writable[] = "-odefault_permissions,fsname=kvx_failing_image";
  char* options = gLastRequest != 0 ? writable : readOnly;
  char* fuseArgv[] = {argv[0], foreground, singleThreaded, options, argv[1], nullptr};
  return fuse_main(5, fuseArgv, &operations, nullptr);
}
