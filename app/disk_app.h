// The application: Qt set up for an interactive or an unattended run, the
// settings' organisation, and the main window run until it ends.
#pragma once

#include <string>
#include <vector>

namespace kvx {

class CDiskApp {
 public:
  // devices: disks or image files named with --device (empty: the machine's).
  // jsonPath: where an unattended run's JSON document goes ("--json"), or empty.
  CDiskApp(std::vector<std::string> devices, std::string commandLine, std::string jsonPath = {});

  // Runs the program; its exit status (jobs/exit_status.h).
  int Run(int argc, char** argv);

 private:
  std::vector<std::string> devices_;
  std::string commandLine_;
  std::string jsonPath_;
};

}  // namespace kvx
