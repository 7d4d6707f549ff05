// What the bench programs share: running commands and timing programs,
// scratch loop devices over image files, and the spread of a round's figures.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace kvx::bench {

// The standard output of a shell command, trailing newlines cut; empty when
// it could not run or did not exit 0.
std::string Output(const std::string& command);

// Runs a shell command with its output discarded; true when it exited 0.
bool Quiet(const std::string& command);

struct Spread {
  double min, median, max;
};

// The least, median and greatest of values (not empty).
Spread SpreadOf(std::vector<double> values);

// What one run took: wall-clock seconds (negative when it failed) and the
// processor time it used, user and system.
struct Timing {
  double seconds = -1;
  double cpu = 0;
};

// User and system seconds of a resource usage.
double CpuSeconds(const rusage& usage);

// A program run without a shell, its standard error discarded and its
// standard output into outPath (kept as it is when outPath is empty).
Timing TimeProgram(const std::vector<std::string>& args, const std::string& outPath = {});

// A scratch folder, a loop device over an image in it and a mount of that
// device, each optional; all undone, in reverse, when the object goes.
class ScratchLoop {
 public:
  ScratchLoop() = default;
  ScratchLoop(const ScratchLoop&) = delete;
  ScratchLoop& operator=(const ScratchLoop&) = delete;
  ~ScratchLoop();

  // Makes the folder parent/kvx-bench-name-XXXXXX; false when it could not.
  bool MakeDir(const std::string& parent, const std::string& name);
  // Attaches image to a free loop device, losetup given options; false when it did not.
  bool Attach(const std::string& image, const std::string& options = {});
  // Mounts the device on the folder's "mnt"; false when it did not.
  bool Mount();

  const std::string& dir() const { return dir_; }
  const std::string& device() const { return device_; }
  const std::string& point() const { return point_; }

 private:
  std::string dir_, device_, point_;
  bool mounted_ = false;
};

}  // namespace kvx::bench
