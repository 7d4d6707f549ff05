// Runs the process as the user nobody while it lives: root reads any
// folder, so a test of a folder that cannot be read walks it as nobody.
#pragma once

#include <unistd.h>

#include <cstdlib>

namespace kvx::test {

class ScopedNobody {
 public:
  static constexpr uid_t kNobody = 65534;

  // Switches only when active; ok() tells whether that worked.
  explicit ScopedNobody(bool active) : active_(active) {
    ok_ = !active || (setegid(kNobody) == 0 && seteuid(kNobody) == 0);
  }
  ~ScopedNobody() {
    if (active_ && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
  }
  ScopedNobody(const ScopedNobody&) = delete;
  ScopedNobody& operator=(const ScopedNobody&) = delete;

  bool ok() const { return ok_; }

 private:
  bool active_;
  bool ok_ = false;
};

}  // namespace kvx::test
