// korvex health: the disk's SMART attributes (NVMe: its health log) and verdict.
#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "jobs/exit_status.h"
#include "jobs/health_json.h"
#include "jobs/health_report.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex health (--device PATH | --disk N) [--json]";
constexpr const char* kHelp =
    "Reads the SMART attributes of one disk (of an NVMe disk its SMART / Health\n"
    "log) and gives the Health tab's verdict: an ATA disk fails when an attribute's\n"
    "worst value is below its threshold; an NVMe disk fails with a critical warning\n"
    "and warns when its rated life is used up or it counts media errors. A disk\n"
    "without SMART (a loop device, an image file, most USB bridges) is reported\n"
    "as such, with the verdict \"unknown\".\n"
    "\n"
    "  --device PATH  the block device or image file\n"
    "  --disk N       the disk numbered N by korvex list\n"
    "  --json         print one JSON document (schema korvex-report/1)\n"
    "\n"
    "Exit status: 0 the verdict is good or the disk has no SMART, 1 the disk\n"
    "announces SMART but it cannot be read, 2 unusable command line, 3 the disk\n"
    "cannot be opened, 4 the verdict is failing or warning.\n";

}  // namespace

int RunHealth(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("health", argc, argv, {}, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("health", args->common, kUsage, status);
  if (!opened) return status;
  const DriveRecord& drive = *opened->drive;
  const HealthResult result = ReadHealth(drive);
  RunReport report{"health", "health", &drive, started, WallClock::now(), RunEnd::kCompleted, {}};
  // A drive that announces SMART and then fails to answer is a failed read, not "no SMART".
  if (result.source == HealthSource::kNone && AnnouncesHealth(drive)) {
    report.end = RunEnd::kFailed;
    report.error = {drive.handle->LastError(),
                    drive.nvme ? "read the SMART / Health log" : "read the SMART data"};
  }
  report.trouble = DriveInTrouble(result);
  return FinishRun(args->common, report, JsonReport(result), TextReport(result));
}

}  // namespace kvx::cli
