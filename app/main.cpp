// korvexpro: the program's entry point.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/disk_list.h"
#include "disk/disk_enumeration.h"
#include "platform/linux_disk_system.h"

namespace {

constexpr int kExitNoDisk = 3;
constexpr int kExitUsage = 2;

int Usage() {
  std::fprintf(stderr,
               "usage: korvexpro [--device PATH]... --list\n"
               "  --device PATH  use this disk or image file (repeatable); only these are listed\n"
               "  --list         print the disk table and exit\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> devices;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc)
      devices.emplace_back(argv[++i]);
    else if (std::strcmp(argv[i], "--list") == 0)
      list = true;
    else
      return Usage();
  }
  if (!list) return Usage();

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
