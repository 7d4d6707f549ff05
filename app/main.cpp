// korvexpro: the program's entry point.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/disk_app.h"
#include "app/disk_list.h"
#include "app/exit_status.h"
#include "text/launch_options.h"
#include "disk/disk_enumeration.h"
#include "platform/device_path.h"
#include "platform/linux_disk_system.h"

namespace {

constexpr const char* kUsage = "usage: korvexpro [--device PATH]... [--list] [switches]";

// The disk table printed for a terminal.
int ListDisks(const std::vector<std::string>& devices) {
  kvx::LinuxDiskSystem system(devices);
  kvx::DiskTable table;
  kvx::EnumerateDisks(system, table);
  if (table.count == 0) {
    std::fprintf(stderr, "Korvex Pro: %s\n",
                 kvx::NoDiskMessage(kvx::IsUserAdministrator(system)).c_str());
    return kvx::kExitNoDisk;
  }
  std::fputs(kvx::DiskListText(system, table).c_str(), stdout);
  return kvx::kExitDone;
}

}  // namespace

// Our own options (--device PATH, --list) are taken out; everything else
// is the program's command line of switches (/DISK:, /FUNCTION: ...).
int main(int argc, char** argv) {
  std::vector<std::string> devices;
  std::vector<char*> rest = {argv[0]};
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "Korvex Pro: --device needs a path\n%s\n", kUsage);
        return kvx::kExitUsage;
      }
      devices.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  // Refused before anything opens them: a FIFO would block that open for ever.
  for (const std::string& device : devices) {
    if (const int reason = kvx::DevicePathProblem(device)) {
      std::fprintf(stderr, "Korvex Pro: %s\n", kvx::DevicePathMessage(device, reason).c_str());
      return kvx::kExitUsage;
    }
  }
  if (list) return ListDisks(devices);

  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  kvx::CDiskApp app(devices, kvx::JoinCommandLine(restCount, rest.data()));
  return app.Run(restCount, rest.data());
}
