#include "cli/commands.h"

namespace kvx::cli {

namespace {

constexpr Command kCommands[] = {
    {"list", "list [--device PATH]... [--json]", "the disks of the machine and their volumes",
     RunList},
    {"scan", "scan (--device PATH | --disk N) [--quick] [--json] [--quiet]",
     "read the whole disk and list its failed reads", RunScan},
    {"info", "info (--device PATH | --disk N) [--json]",
     "the disk's identification, features and volumes", RunInfo},
    {"health", "health (--device PATH | --disk N) [--json]",
     "the disk's SMART attributes and verdict (4: failing or warning)", RunHealth},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace kvx::cli
