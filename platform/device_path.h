// Whether a path named with --device can be opened as a disk: a block
// device or an image file. Looked at without blocking, so a FIFO or a
// terminal named by mistake is refused instead of hanging the open.
#pragma once

#include <string>

namespace kvx {

// 0 when path is a block device or regular file this process may open for
// reading; otherwise why not, as an errno value: the one stat or open gave
// (ENOENT, EACCES, ELOOP ...), EISDIR for a directory, ENOTBLK for anything
// else (FIFO, socket, character device).
int DevicePathProblem(const std::string& path);

}  // namespace kvx
