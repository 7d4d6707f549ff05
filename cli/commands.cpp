#include "cli/commands.h"

namespace kvx::cli {

namespace {

constexpr Command kCommands[] = {
    {"list", "list [--device PATH]... [--json]", "the disks of the machine and their volumes",
     RunList},
    {"bench", "bench (--device PATH | --disk N) [--block-size SECTORS] [--json]",
     "transfer rate, access time, burst rate and CPU usage of a disk", RunBench},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace kvx::cli
