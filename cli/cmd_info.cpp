// korvex info: the disk's identification, features and volumes.
#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "jobs/exit_status.h"
#include "jobs/info_json.h"
#include "jobs/info_report.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex info (--device PATH | --disk N) [--json]";
constexpr const char* kHelp =
    "Shows what the Info tab shows of one disk: model, serial, firmware, capacity,\n"
    "buffer, standard and transfer modes, the supported features and the volumes\n"
    "with their space.\n"
    "\n"
    "  --device PATH  the block device or image file\n"
    "  --disk N       the disk numbered N by korvex list\n"
    "  --json         print one JSON document (schema korvex-report/1)\n"
    "\n"
    "Exit status: 0 shown, 2 unusable command line, 3 the disk cannot be opened.\n";

}  // namespace

int RunInfo(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("info", argc, argv, {}, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("info", args->common, kUsage, status);
  if (!opened) return status;
  const InfoResult result = InfoResultOf(*opened->drive, opened->system.get());
  const RunReport report{"info", "info", opened->drive, started, WallClock::now(),
                         RunEnd::kCompleted, {}};
  return FinishRun(args->common, report, JsonReport(result), TextReport(result));
}

}  // namespace kvx::cli
