// korvexpro: the program's entry point.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/disk_app.h"
#include "app/launch_environment.h"
#include "app/page_table.h"
#include "jobs/disk_list.h"
#include "jobs/exit_status.h"
#include "text/launch_options.h"
#include "disk/disk_enumeration.h"
#include "platform/device_path.h"
#include "platform/linux_disk_system.h"
#include "platform/state_dir.h"
#include "platform/stop_signals.h"

namespace {

constexpr const char* kUsage =
    "usage: korvexpro [--device PATH]... [--list] [--json FILE] [--state-dir DIR] [--session-env NAME=VALUE]... "
    "[switches]";

// The switches' part comes from the page table.
std::string Help() {
  return std::string(
             "Measures, checks and erases hard disks and SSDs; with no switches, opens the window.\n"
             "\n"
             "Options:\n"
             "  --device PATH     use this block device or image file instead of the machine's\n"
             "                    disks (may be given more than once)\n"
             "  --list            print the disks as /DISK: numbers them and exit\n"
             "  --json FILE       at the end of the first run also write the chosen page's\n"
             "                    result to FILE as a JSON document (schema korvex-report/1)\n"
             "  --state-dir DIR   keep the history of the disks' runs and readings in DIR\n"
             "                    (KORVEX_STATE_DIR, else /var/lib/korvex for root,\n"
             "                    ~/.local/state/korvex for others)\n"
             "  --session-env NAME=VALUE\n"
             "                    set a variable of the user's session that pkexec drops\n"
             "                    (display scale, language, Wayland display; the launcher\n"
             "                    korvexpro-launch passes them)\n"
             "  --help            print this help and exit\n"
             "  --version         print the version and exit\n"
             "\n"
             "Switches (any letter case, anywhere on the command line):\n") +
         kvx::SwitchesHelp() +
         "  /LOG:FILE         write the run's report to FILE (GBK text, CR LF lines)\n"
         "  /QUIT             end the program once the report is written; with no\n"
         "                    display, run without a window\n"
         "  /MINIMIZE         start hidden in the notification area (needs the tray icon\n"
         "                    and a desktop with a notification area; not with /QUIT)\n"
         "\n"
         "Exit status: 0 done, 1 the run or its log failed (or a --device could not be\n"
         "opened for lack of rights), 2 unusable command line, 3 no disk found,\n"
         "4 the run completed and the drive is in trouble.\n"
         "\n"
         "Example: korvexpro /DISK:0 /FUNCTION:BENCHMARK /START /LOG:/tmp/bench.txt /QUIT\n"
         "For servers and scripts, see korvex(1). See korvexpro(1).\n";
}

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

// Our own options (--device PATH, --list, --help, --version) are taken out;
// everything else is the program's command line of switches (/DISK:, ...).
int main(int argc, char** argv) {
  // Until a run holds something to give back, a stop signal ends the
  // program at once, also in a call that blocks (a slow disk at start-up).
  kvx::WatchStopSignals(kvx::kExitFailed);
  // A log FIFO whose reader goes away fails its write (EPIPE) instead of
  // killing the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> devices;
  std::string jsonPath;
  std::vector<char*> rest = {argv[0]};
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "Korvex Pro: --device needs a path\n%s\n", kUsage);
        return kvx::kExitUsage;
      }
      devices.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--session-env") == 0) {
      // The launcher's copy of the session's scale and language (pkexec
      // drops them); a name off the list is ignored, never set.
      if (i + 1 == argc) {
        std::fprintf(stderr, "Korvex Pro: --session-env needs NAME=VALUE\n%s\n", kUsage);
        return kvx::kExitUsage;
      }
      if (!kvx::ApplySessionVariable(argv[++i]))
        std::fprintf(stderr, "Korvex Pro: --session-env %s ignored\n", argv[i]);
    } else if (std::strcmp(argv[i], "--state-dir") == 0) {
      if (i + 1 == argc || !kvx::UseStateDir(argv[++i])) {
        std::fprintf(stderr, "Korvex Pro: --state-dir needs a folder\n%s\n", kUsage);
        return kvx::kExitUsage;
      }
    } else if (std::strcmp(argv[i], "--json") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "Korvex Pro: --json needs a file\n%s\n", kUsage);
        return kvx::kExitUsage;
      }
      jsonPath = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s\n%s", kUsage, Help().c_str());
      return kvx::kExitDone;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("korvexpro %s\n", KVX_VERSION);
      return kvx::kExitDone;
    } else if (std::strncmp(argv[i], "--", 2) == 0) {
      // Switches start with "/", so a "--" word is always a mistyped option.
      std::fprintf(stderr, "Korvex Pro: unknown option %s (see korvexpro --help)\n", argv[i]);
      return kvx::kExitUsage;
    } else {
      rest.push_back(argv[i]);
    }
  }
  // Refused before anything opens them: a FIFO would block that open for ever.
  for (const std::string& device : devices) {
    if (const int reason = kvx::DevicePathProblem(device)) {
      std::fprintf(stderr, "Korvex Pro: %s\n", kvx::DevicePathMessage(device, reason).c_str());
      // The path was right; the rights were missing.
      return reason == EACCES || reason == EPERM ? kvx::kExitFailed : kvx::kExitUsage;
    }
  }
  if (list) return ListDisks(devices);

  int restCount = static_cast<int>(rest.size());
  rest.push_back(nullptr);
  kvx::CDiskApp app(devices, kvx::JoinCommandLine(restCount, rest.data()), jsonPath);
  return app.Run(restCount, rest.data());
}
