// korvex erase: overwrites every sector of one disk with one of the Erase
// tab's methods, only after the disk's name has been typed and only where
// the write warning would let the window write.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/cli_write.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "disk/disk_enumeration.h"
#include "jobs/erase_engine.h"
#include "jobs/erase_json.h"
#include "jobs/erase_report.h"
#include "jobs/exit_status.h"
#include "jobs/write_access.h"

namespace kvx::cli {

namespace {

constexpr const char* kCommand = "erase";
constexpr const char* kUsage =
    "korvex erase (--device PATH | --disk N) --method zero|random|dod|gutmann [--from-pass N]\n"
    "       [--verify] [--fast] --yes-erase NAME [--json] [--quiet]";
constexpr const char* kHelp =
    "Overwrites every sector of the disk, pass by pass, flushing each pass to the\n"
    "device, as the Erase tab does; every byte on the disk is lost.\n"
    "\n"
    "  --device PATH    the block device or image file to erase\n"
    "  --disk N         the disk of that number (see korvex list)\n"
    "  --method M       zero (1 pass of zeros), random (1 pass), dod (7 passes),\n"
    "                   gutmann (35 passes)\n"
    "  --from-pass N    start at pass N of the method (default 1)\n"
    "  --verify         read every block back after the last pass\n"
    "  --fast           write (and read back) in pieces of 1 MiB, four in flight,\n"
    "                   instead of 64 KB one at a time; the same bytes and blocks\n"
    "  --yes-erase NAME the disk's serial number, or its kernel name (loop3) or\n"
    "                   image file name when it has none; nothing else erases\n"
    "  --json           print one JSON document (schema korvex-report/1)\n"
    "  --quiet          no progress on standard error\n"
    "\n"
    "Only a disk with nothing on it is erased: no partition, filesystem, partition\n"
    "table, RAID, LVM or swap signature, nothing mounted or held, no loop device\n"
    "over it, and it must open exclusively for writing. What is attached after\n"
    "that is seen at the first write, and nothing is written then.\n"
    "\n"
    "Exit status: 0 erased, 1 failed (a write or flush failed, the disk went away,\n"
    "stopped), 2 unusable command line or refused, 3 no such disk, 4 erased and\n"
    "the read-back found blocks that differ.\n";

constexpr OptionSpec kOptions[] = {
    {"method", true}, {"from-pass", true}, {"verify", false}, {"fast", false},
    {"yes-erase", true}};

int Refuse(const std::string& message) {
  std::fprintf(stderr, "korvex erase: %s\n", message.c_str());
  return kExitUsage;
}

ProgressFigures Figures(const EraseResult& r) {
  ProgressFigures figures;
  figures.percent = static_cast<double>(RunProgressOf(r));
  figures.bytesPerSecond = r.blocksDone > 0 ? r.blockBytesPerSecond : -1;
  figures.elapsedSeconds = r.seconds;
  figures.note = r.verify.started ? std::string("read-back")
                                  : "pass " + std::to_string(CurrentPass(r)) + " of " +
                                        std::to_string(r.lastPass);
  return figures;
}

}  // namespace

int RunErase(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand(kCommand, argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  const std::optional<std::string> methodWord = args->Value("method");
  if (!methodWord) return UsageError(kCommand, "name the method with --method", kUsage);
  EraseRequest request;
  request.method = EraseMethodOfKeyword(*methodWord);
  if (request.method < 0) {
    return UsageError(kCommand, "unknown method " + *methodWord + " (zero, random, dod, gutmann)",
                      kUsage);
  }
  const int32_t passes = ErasePasses(request.method);
  if (const auto from = args->Value("from-pass")) {
    const auto pass = ParseInteger(*from, 1, passes);
    if (!pass) {
      return UsageError(kCommand,
                        "--from-pass " + *from + ": " + *methodWord + " has passes 1 to " +
                            std::to_string(passes),
                        kUsage);
    }
    request.firstPass = static_cast<int32_t>(*pass);
  }
  request.verify = args->Has("verify");
  request.fast = args->Has("fast");

  int status = 0;
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk(kCommand, args->common, kUsage, status);
  if (!opened) return status;
  const DriveRecord& disk = *opened->drive;
  const std::string name = ConfirmationName(disk);
  const std::optional<std::string> typed = args->Value("yes-erase");
  if (!typed) {
    return Refuse("this erases every sector of " + disk.devicePath + " (" + DiskComboText(disk) +
                  "); to go on, add --yes-erase " + name);
  }
  if (*typed != name) {
    return Refuse("--yes-erase " + *typed + " does not name " + disk.devicePath +
                  "; to erase it, type --yes-erase " + name);
  }
  if (disk.sectorCount == 0 || disk.bytesPerSector == 0) {
    return Refuse(disk.devicePath + " has no sectors to erase");
  }
  WriteAccess access = OpenForWriting(*opened->system, disk);
  if (!access.handle) return Refuse(RefusalText(access, disk, "erased"));

  request.drive = disk;
  request.drive.handle = std::move(access.handle);
  ProgressLine progress(args->common.quiet);
  CliOutcome<EraseResult> outcome = RunWorker<EraseResult, EraseResult>(
      [&request](RunFeed<EraseResult>& feed) { return kvx::RunErase(request, feed); },
      [&progress](const EraseResult& r) { progress.Show(Figures(r)); });
  progress.Done();
  // The exclusive handle goes before the report: the erase is over.
  request.drive.handle.reset();

  const EraseResult& result = outcome.run.result;
  RunReport report{kCommand, kCommand, &disk, outcome.started, outcome.ended,
                   outcome.run.end, outcome.run.error, DriveInTrouble(result), outcome.signal};
  return FinishRun(args->common, report, JsonReport(result), TextReport(result));
}

}  // namespace kvx::cli
