// korvexpro: the program's entry point.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/disk_app.h"
#include "app/disk_list.h"
#include "text/launch_options.h"
#include "disk/disk_enumeration.h"
#include "platform/linux_disk_system.h"

namespace {

constexpr int kExitNoDisk = 3;

// The disk table printed for a terminal.
int ListDisks(const std::vector<std::string>& devices) {
  kvx::LinuxDiskSystem system(devices);
  kvx::DiskTable table;
  kvx::EnumerateDisks(system, table);
  if (table.count == 0) {
    std::fprintf(stderr, "Korvex Pro: %s\n",
                 kvx::NoDiskMessage(kvx::IsUserAdministrator(system)).c_str());
    return kExitNoDisk;
  }
  std::fputs(kvx::DiskListText(system, table).c_str(), stdout);
  return 0;
}

}  // namespace

// Our own options (--device PATH, --list) are taken out; everything else
// is the program's command line of switches (/DISK:, /FUNCTION: ...).
int main(int argc, char** argv) {
  std::vector<std::string> devices;
  std::vector<char*> rest = {argv[0]};
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc)
      devices.emplace_back(argv[++i]);
    else if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else
      rest.push_back(argv[i]);
  }
  if (list) return ListDisks(devices);

  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  kvx::CDiskApp app(devices, kvx::JoinCommandLine(restCount, rest.data()));
  return app.Run(restCount, rest.data());
}
