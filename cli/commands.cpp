#include "cli/commands.h"

namespace kvx::cli {

namespace {

constexpr Command kCommands[] = {
    {"list", "list [--device PATH]... [--json]", "the disks of the machine and their volumes",
     RunList},
    {"usage", "usage PATH [--json]", "the sizes of a folder and of the folders below it", RunUsage},
    {"filebench", "filebench --mount DIR [--file-size SIZE] [--delay S] [--seconds S] [--json]",
     "write and read rates of a test file on a mounted volume", RunFileBench},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace kvx::cli
