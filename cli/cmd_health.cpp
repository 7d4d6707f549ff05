// korvex health: the disk's SMART attributes (NVMe: its health log), its
// self-test and error logs and the verdict; --selftest starts or aborts the
// drive's own self-test.
#include <cstdio>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/exit_status.h"
#include "jobs/health_drive.h"
#include "jobs/health_json.h"
#include "jobs/health_report.h"
#include "jobs/self_test_engine.h"
#include "jobs/self_test_texts.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage =
    "korvex health (--device PATH | --disk N) [--selftest short|extended|conveyance|abort [--wait]]\n"
    "              [--json] [--quiet]";
constexpr const char* kHelp =
    "Reads the SMART attributes of one disk (of an NVMe disk its SMART / Health\n"
    "log) and gives the Health tab's verdict: an ATA disk fails when an attribute's\n"
    "worst value is below its threshold; an NVMe disk fails with a critical warning\n"
    "and warns when its rated life is used up or it counts media errors. Either\n"
    "fails when the newest test in its self-test log failed. The report and the\n"
    "JSON carry the drive's self-test log and error log. A disk without SMART (a\n"
    "loop device, an image file, most USB bridges) is reported as such, with the\n"
    "verdict \"unknown\".\n"
    "\n"
    "  --device PATH    the block device or image file\n"
    "  --disk N         the disk numbered N by korvex list\n"
    "  --selftest TEST  start the drive's own short, extended or conveyance\n"
    "                   self-test, or abort the one under way; the drive runs it\n"
    "                   by itself, also after korvex has ended\n"
    "  --wait           follow the test to its end (progress on standard error);\n"
    "                   a stop signal ends the waiting, not the test\n"
    "  --json           print one JSON document (schema korvex-report/1)\n"
    "  --quiet          no progress on standard error\n"
    "\n"
    "Exit status: 0 the verdict is good or the disk has no SMART (with --selftest:\n"
    "the command was taken and, with --wait, the test passed), 1 the disk\n"
    "announces SMART but it cannot be read, the drive refused the command or the\n"
    "wait was stopped, 2 unusable command line or a test the drive does not offer\n"
    "or one under way already, 3 the disk cannot be opened, 4 the verdict is\n"
    "failing or warning, or the test failed.\n";

constexpr OptionSpec kOptions[] = {{"selftest", true}, {"wait", false}};

std::optional<SelfTestCommand> CommandNamed(const std::string& name) {
  for (const SelfTestCommand c : {SelfTestCommand::kShort, SelfTestCommand::kExtended,
                                  SelfTestCommand::kConveyance, SelfTestCommand::kAbort})
    if (name == SelfTestCommandName(c)) return c;
  return std::nullopt;
}

ProgressFigures Figures(const SelfTestProgress& p) {
  ProgressFigures figures;
  figures.percent = 100 - p.remainingPercent;
  figures.elapsedSeconds = static_cast<double>(p.elapsed.count());
  figures.note = std::string(SelfTestKindName(p.kind)) + " self-test" + (p.aborting ? ", aborting" : "");
  if (p.timeLeft) figures.note += ", the drive expects " + std::to_string((p.timeLeft->count() + 59) / 60) + " min more";
  return figures;
}

// Refuses a test the drive does not offer, and a new one while one runs.
std::string Refusal(const DriveLogs& logs, SelfTestCommand command) {
  if (!logs.support.any()) return "the drive does not support self-tests";
  if (!Offers(logs.support, command))
    return std::string("the drive offers no ") + SelfTestCommandName(command) + " self-test";
  if (logs.state.running && command != SelfTestCommand::kAbort)
    return "a self-test is under way (" + std::to_string(logs.state.remainingPercent) +
           " % left); --selftest abort stops it";
  return {};
}

int RunSelfTestCommand(const ParsedArgs& args, const DriveRecord& drive, SelfTestCommand command) {
  const std::unique_ptr<HealthDrive> healthDrive = RecordHealthDrive(drive);
  const HealthResult before = healthDrive->Read();
  const std::string refusal = Refusal(before.logs, command);
  if (!refusal.empty()) {
    std::fprintf(stderr, "korvex health: %s\n", refusal.c_str());
    return kExitUsage;
  }
  SelfTestOptions options;
  options.wait = args.Has("wait");
  ProgressLine progress(args.common.quiet);
  const CliOutcome<SelfTestRun> outcome = RunWorker<SelfTestProgress, SelfTestRun>(
      [&](RunFeed<SelfTestProgress>& feed) {
        return RunSelfTest(*healthDrive, command, before.logs.support, options, feed);
      },
      [&progress](const SelfTestProgress& p) { progress.Show(Figures(p)); });
  progress.Done();

  const SelfTestRun& run = outcome.run.result;
  if (outcome.run.end == RunEnd::kStopped || (outcome.run.end == RunEnd::kCompleted && !run.finished &&
                                              command != SelfTestCommand::kAbort))
    std::fprintf(stderr, "korvex health: the drive's %s self-test goes on by itself; "
                         "--selftest abort stops it\n", SelfTestCommandName(command));
  const bool failed = run.outcome && SelfTestFailed(run.outcome->status);
  const RunReport report{"health", "health", &drive, outcome.started, outcome.ended, outcome.run.end,
                         outcome.run.error, failed || DriveInTrouble(run.health), outcome.signal};
  return FinishRun(args.common, report, JsonReport(run), TextReport(run.health));
}

}  // namespace

int RunHealth(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("health", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  std::optional<SelfTestCommand> command;
  if (const auto name = args->Value("selftest")) {
    command = CommandNamed(*name);
    if (!command) return UsageError("health", "--selftest takes short, extended, conveyance or abort", kUsage);
  }
  if (args->Has("wait") && !command) return UsageError("health", "--wait goes with --selftest", kUsage);

  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("health", args->common, kUsage, status);
  if (!opened) return status;
  const DriveRecord& drive = *opened->drive;
  if (command) return RunSelfTestCommand(*args, drive, *command);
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
