// korvex aam: a drive's Automatic Acoustic Management: its state and levels,
// a new level, the access-time test and the sweep over every level.
#include <cerrno>
#include <chrono>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/aam_engine.h"
#include "jobs/aam_json.h"
#include "jobs/aam_report.h"
#include "jobs/aam_texts.h"
#include "jobs/exit_status.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex aam --device PATH [--set LEVEL] [--test] [--sweep] [--json]";
constexpr const char* kHelp =
    "Shows whether the drive has Automatic Acoustic Management, whether it is on\n"
    "and its current and recommended levels; then, as asked and in this order,\n"
    "sets a level, measures the average access time (800 random one-sector\n"
    "reads) and sweeps: measures it at every level from 128 to 254 and gives the\n"
    "drive its own level back.\n"
    "\n"
    "  --device PATH  the drive (or --disk N)\n"
    "  --set LEVEL    send this level, 128 (quietest) to 254 (fastest)\n"
    "  --test         measure the average access time\n"
    "  --sweep        measure it at every level (the drive's level must be on\n"
    "                 and from 128 to 254, to be given back)\n"
    "  --json         print one JSON document (schema korvex-report/1)\n"
    "  --quiet        no progress on standard error\n"
    "\n"
    "Exit status: 0 done, 1 the drive has no AAM for --set or --sweep, refused\n"
    "the level, or a read failed, 2 unusable command line, 3 no disk.\n";
constexpr OptionSpec kOptions[] = {{"set", true}, {"test", false}, {"sweep", false}};

struct Step {
  RunEnd end = RunEnd::kCompleted;
  RunError error;
  int signal = 0;
};

// Runs the test or the sweep with its progress on standard error.
Step Measure(const AamRun& run, bool sweep, bool quiet, AamResult& result) {
  ProgressLine progress(quiet);
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = RunWorker<AamSnapshot, AamResult>(
      [&](RunFeed<AamSnapshot>& feed) { return sweep ? RunAamSweep(run, feed) : RunAamTest(run, feed); },
      [&](const AamSnapshot& snapshot) {
        const int read = static_cast<int>(snapshot.samples.size()) - 1;
        if (read < 0) return;
        const double percent = sweep ? AamSweepPercent(snapshot.levelIndex, read) : AamTestPercent(read);
        const std::string note =
            sweep ? "level " + std::to_string(AamSweepLevels()[static_cast<size_t>(snapshot.levelIndex)])
                  : "";
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        progress.Show({percent, -1, elapsed.count(), note});
      });
  progress.Done();
  result = outcome.run.result;
  return {outcome.run.end, outcome.run.error, outcome.signal};
}

Step Refused(int errnum, std::string why) { return {RunEnd::kFailed, {errnum, std::move(why)}, 0}; }

}  // namespace

int RunAam(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("aam", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  std::optional<int64_t> level;
  if (const auto text = args->Value("set")) {
    level = ParseInteger(*text, kAamLevelMin, kAamLevelMax);
    if (!level) return UsageError("aam", "--set takes a level from 128 to 254, not " + *text, kUsage);
  }
  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("aam", args->common, kUsage, status);
  if (!opened) return status;
  const DriveRecord& drive = *opened->drive;

  AamResult result = ReadAamState(drive);
  Step step;
  if (level) {
    if (!result.supported) {
      step = Refused(0, "the drive does not support AAM: no level can be set");
    } else {
      SetAamLevel(drive, static_cast<int>(*level), *opened->system, result);
      if (!result.levelTaken) step = Refused(EIO, "the drive refused AAM level " + std::to_string(*level));
    }
  }
  if (step.end == RunEnd::kCompleted && args->Has("test"))
    step = Measure({drive, opened->system.get(), result}, false, args->common.quiet, result);
  if (step.end == RunEnd::kCompleted && args->Has("sweep")) {
    if (!result.supported)
      step = Refused(0, "the drive does not support AAM: there is no level to sweep");
    else if (!SweepCanRestore(result))
      step = Refused(0, "AAM is off or its level is not one that can be given back after a sweep");
    else
      step = Measure({drive, opened->system.get(), result}, true, args->common.quiet, result);
  }

  RunReport report{"aam", "aam", &drive, started, WallClock::now(), step.end, step.error};
  report.signal = step.signal;
  return FinishRun(args->common, report, JsonReport(result), AamStateText(result) + TextReport(result));
}

}  // namespace kvx::cli
