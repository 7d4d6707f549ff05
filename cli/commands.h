// The subcommands of korvex: one row each, in the order --help lists them.
#pragma once

#include <span>
#include <string_view>

#include "cli/cli_options.h"

namespace kvx::cli {

struct Command {
  const char* name;
  const char* synopsis;  // the usage line after "korvex "
  const char* summary;   // one line for korvex --help
  // Runs the subcommand; argv[0] is its name. Returns the exit status.
  int (*run)(int argc, char** argv);
};

std::span<const Command> Commands();

// The subcommands, each in its own file (cmd_NAME.cpp).
int RunList(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunHealth(int argc, char** argv);
int RunBench(int argc, char** argv);
// korvex bench --profile, once bench has parsed its arguments.
int RunBenchProfiles(const ParsedArgs& args, std::string_view usage);
int RunScan(int argc, char** argv);
int RunErase(int argc, char** argv);
int RunFileBench(int argc, char** argv);
int RunUsage(int argc, char** argv);
int RunMonitor(int argc, char** argv);
int RunAam(int argc, char** argv);
int RunMetrics(int argc, char** argv);
int RunHistory(int argc, char** argv);

}  // namespace kvx::cli
