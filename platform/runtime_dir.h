// A runtime folder of the program's own where the session gave none
// (XDG_RUNTIME_DIR unset: pkexec, sudo, a bare SSH session): private to
// the user (mode 0700) under the temporary folder, set as XDG_RUNTIME_DIR
// for the program's life and removed with everything in it at the end.
#pragma once

#include <string>

namespace kvx {

class PrivateRuntimeDir {
 public:
  // Makes and sets the folder when XDG_RUNTIME_DIR is unset; else nothing.
  PrivateRuntimeDir();
  ~PrivateRuntimeDir();
  PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
  PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

  // The folder made, empty when the session's was used or none could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kvx
