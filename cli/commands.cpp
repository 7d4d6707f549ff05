#include "cli/commands.h"

namespace kvx::cli {

namespace {

constexpr Command kCommands[] = {
    {"list", "list [--device PATH]... [--json]", "the disks of the machine and their volumes",
     RunList},
    {"erase",
     "erase (--device PATH | --disk N) --method zero|random|dod|gutmann [--from-pass N] [--verify] "
     "--yes-erase NAME [--json]",
     "overwrites every sector of a disk with nothing on it", RunErase},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace kvx::cli
