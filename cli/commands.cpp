#include "cli/commands.h"

namespace kvx::cli {

namespace {

constexpr Command kCommands[] = {
    {"list", "list [--device PATH]... [--json]", "the disks of the machine and their volumes",
     RunList},
    {"info", "info (--device PATH | --disk N) [--json]",
     "the disk's identification, features and volumes", RunInfo},
    {"health",
     "health (--device PATH | --disk N) [--selftest short|extended|conveyance|abort [--wait]] "
     "[--json] [--quiet]",
     "the disk's SMART attributes, logs and verdict (4: failing or warning); its self-tests",
     RunHealth},
    {"bench", "bench (--device PATH | --disk N) [--block-size SECTORS | --profile default|nvme] [--json]",
     "transfer rate, access time, burst rate and CPU usage of a disk", RunBench},
    {"scan", "scan (--device PATH | --disk N) [--quick | --fast] [--json] [--quiet]",
     "read the whole disk and list its failed reads", RunScan},
    {"erase",
     "erase (--device PATH | --disk N) --method zero|random|dod|gutmann [--from-pass N] [--verify] [--fast] "
     "--yes-erase NAME [--json]",
     "overwrite every sector of a disk with nothing on it", RunErase},
    {"filebench", "filebench --mount DIR [--file-size SIZE] [--delay S] [--seconds S] [--json]",
     "write and read rates of a test file on a mounted volume", RunFileBench},
    {"usage", "usage PATH [--json]", "the sizes of a folder and of the folders below it", RunUsage},
    {"monitor", "monitor (--device PATH | --all) --seconds N [--interval-ms M] [--json]",
     "the kernel's read and write rates of a disk or of all disks", RunMonitor},
    {"aam", "aam --device PATH [--set LEVEL] [--test] [--sweep] [--json]",
     "a drive's acoustic management: its level, a new level, access times", RunAam},
    {"metrics", "metrics [--textfile PATH] [--device PATH]...",
     "the health of every disk in the Prometheus text format", RunMetrics},
    {"history", "history (--device PATH | --disk N) [--since DATE] [--json] | --export FILE.csv | --forget",
     "the runs and readings kept of a disk, and what regressed", RunHistory},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace kvx::cli
