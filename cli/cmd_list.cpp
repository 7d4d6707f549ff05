// korvex list: the disk table, numbered as --disk counts.
#include <QJsonArray>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "jobs/disk_list.h"
#include "jobs/exit_status.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex list [--device PATH]... [--json]";
constexpr const char* kHelp =
    "Lists the disks of the machine (or those named with --device) with their\n"
    "identification and volumes, numbered from 0 as --disk N counts them.\n"
    "\n"
    "  --device PATH  list this block device or image file instead (repeatable)\n"
    "  --json         print one JSON document (schema korvex-report/1)\n"
    "\n"
    "Exit status: 0 listed, 2 unusable command line, 3 no disk could be opened.\n";

}  // namespace

int RunList(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("list", argc, argv, {}, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenAllDisks("list", args->common, kUsage, status);
  if (!opened) return status;

  QJsonArray disks;
  for (int i = 0; i < opened->table->count; ++i) {
    QJsonObject disk = DeviceJson(opened->table->records[static_cast<size_t>(i)]);
    disk["index"] = i;
    disks.append(disk);
  }
  RunReport report{"list", "list", nullptr, started, WallClock::now(), RunEnd::kCompleted, {}};
  return FinishRun(args->common, report, QJsonObject{{"disks", disks}},
                   DiskListText(*opened->system, *opened->table));
}

}  // namespace kvx::cli
