// korvex scan: the read scan of a whole disk, block by block, with the
// first LBA of every failed read.
#include <cstdio>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/error_scan_engine.h"
#include "jobs/error_scan_json.h"
#include "jobs/error_scan_report.h"
#include "jobs/exit_status.h"
#include "jobs/run_lock_refusal.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex scan (--device PATH | --disk N) [--quick | --fast] [--json] [--quiet]";
constexpr const char* kHelp =
    "Reads the whole disk in the 2,500 blocks of the surface map (fewer on a\n"
    "disk of fewer sectors) and lists the first LBA of every read that failed;\n"
    "a block with a failed read is damaged. Nothing is written.\n"
    "\n"
    "  --device PATH  the block device or image file to scan\n"
    "  --disk N       the disk numbered N by korvex list\n"
    "  --quick        two reads a block (its start and its middle) instead of all of it\n"
    "  --fast         read in pieces of 1 MiB, four in flight, instead of 64 KB one\n"
    "                 at a time; the same blocks and failed reads\n"
    "  --json         print one JSON document (schema korvex-report/1)\n"
    "  --quiet        no progress on standard error\n"
    "\n"
    "Exit status: 0 no damaged block, 1 the scan failed or was stopped (the disk\n"
    "went away, a signal), 2 unusable command line or a disk that cannot be\n"
    "scanned, 3 no disk could be opened, 4 damaged blocks were found.\n";

constexpr OptionSpec kOptions[] = {{"quick", false}, {"fast", false}};

ProgressFigures Figures(const ScanResult& snapshot) {
  ProgressFigures figures;
  const double seconds = static_cast<double>(snapshot.elapsedUs) / 1e6;
  if (snapshot.blocksTotal() > 0) figures.percent = 100.0 * snapshot.blocksDone / snapshot.blocksTotal();
  if (!snapshot.quick && seconds > 0) figures.bytesPerSecond = static_cast<double>(snapshot.bytesRead) / seconds;
  figures.elapsedSeconds = seconds;
  if (snapshot.blocksDamaged > 0) figures.note = std::to_string(snapshot.blocksDamaged) + " damaged";
  return figures;
}

void Refuse(const std::string& why) { std::fprintf(stderr, "korvex scan: %s\n", why.c_str()); }

}  // namespace

int RunScan(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("scan", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  if (args->Has("quick") && args->Has("fast")) {
    return UsageError("scan", "--quick and --fast cannot go together", kUsage);
  }
  int status = 0;
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("scan", args->common, kUsage, status);
  if (!opened) return status;
  DriveRecord& drive = *opened->drive;
  std::string refusal = ErrorScanRefusal(&drive);
  if (refusal.empty() && !SupportedSectorSize(drive.bytesPerSector))
    refusal = "sectors of " + std::to_string(drive.bytesPerSector) + " bytes cannot be scanned";
  // Shared with other reading runs; refused while another process writes the disk.
  std::unique_ptr<DiskRunLock> lock;
  if (refusal.empty()) refusal = LockForReadingRun(opened->system.get(), drive.devicePath, lock);
  if (!refusal.empty()) {
    Refuse(refusal);
    return kExitUsage;
  }

  const ScanRequest request{&drive, args->Has("quick"), args->Has("fast")};
  ProgressLine progress(args->common.quiet);
  const CliOutcome<ScanResult> outcome = RunWorker<ScanResult, ScanResult>(
      [&request](RunFeed<ScanResult>& feed) { return RunErrorScan(request, feed); },
      [&progress](const ScanResult& snapshot) { progress.Show(Figures(snapshot)); });
  progress.Done();

  const ScanResult& result = outcome.run.result;
  const RunReport report{"scan", "scan", &drive, outcome.started, outcome.ended,
                         outcome.run.end, outcome.run.error, DriveInTrouble(result), outcome.signal};
  return FinishRun(args->common, report, JsonReport(result), TextReport(result));
}

}  // namespace kvx::cli
