// korvex: the command-line program, for servers and scripts. One
// subcommand per test; reports as text or JSON on standard output,
// progress on standard error, the verdict in the exit status.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "platform/state_dir.h"
#include "jobs/exit_status.h"
#include "platform/stop_signals.h"

namespace {

std::string Help() {
  std::string text =
      "usage: korvex COMMAND [OPTIONS]\n"
      "\n"
      "Measures, checks and erases disks from the command line.\n"
      "\n"
      "Commands:\n";
  for (const kvx::cli::Command& c : kvx::cli::Commands()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-10s %s\n", c.name, c.summary);
    text += line;
  }
  text += "\nUsage:\n";
  for (const kvx::cli::Command& c : kvx::cli::Commands())
    text += std::string("  korvex ") + c.synopsis + "\n";
  text +=
      "\n"
      "Every command takes --help. --device also takes the disk's number in\n"
      "`korvex list` as --disk N. --json prints one JSON document; --quiet\n"
      "leaves out the progress on standard error. --state-dir DIR, before or\n"
      "after the command, keeps the history and the metrics' state in DIR.\n"
      "\n"
      "Exit status: 0 completed and nothing wrong found, 1 the run failed,\n"
      "2 unusable command line or refused, 3 no disk, 4 completed and the drive\n"
      "is in trouble (health failing or warning, damaged blocks, verification\n"
      "errors).\n"
      "See korvex(1).\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Until a run holds something to give back, a stop signal ends the
  // program at once, also in a call that blocks (a slow disk being opened).
  kvx::WatchStopSignals(kvx::kExitFailed);
  // A reader of our output that goes away fails the write (EPIPE) instead
  // of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 2) {
    std::fputs(Help().c_str(), stderr);
    return kvx::kExitUsage;
  }
  // --state-dir may come before the command too.
  while (argc >= 2 && std::strncmp(argv[1], "--state-dir", 11) == 0 &&
         (argv[1][11] == '\0' || argv[1][11] == '=')) {
    const bool joined = argv[1][11] == '=';
    if (!joined && argc < 3) {
      std::fputs("korvex: --state-dir needs a value\n", stderr);
      return kvx::kExitUsage;
    }
    if (!kvx::UseStateDir(joined ? argv[1] + 12 : argv[2])) {
      std::fputs("korvex: --state-dir names no folder\n", stderr);
      return kvx::kExitUsage;
    }
    const int taken = joined ? 1 : 2;
    argv[taken] = argv[0];
    argv += taken;
    argc -= taken;
  }
  if (argc < 2) {
    std::fputs(Help().c_str(), stderr);
    return kvx::kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    if (first == "help" && argc > 2) {
      for (const kvx::cli::Command& c : kvx::cli::Commands()) {
        if (c.name == std::string(argv[2])) {
          char* helpArgs[] = {argv[2], const_cast<char*>("--help"), nullptr};
          return c.run(2, helpArgs);
        }
      }
    } else {
      std::fputs(Help().c_str(), stdout);
      return kvx::kExitDone;
    }
  }
  if (first == "--version") {
    std::printf("korvex %s\n", KVX_VERSION);
    return kvx::kExitDone;
  }
  for (const kvx::cli::Command& c : kvx::cli::Commands())
    if (first == c.name) return c.run(argc - 1, argv + 1);
  std::fprintf(stderr, "korvex: unknown command %s (see korvex --help)\n", argv[first == "help" ? 2 : 1]);
  return kvx::kExitUsage;
}
