// korvex monitor: the kernel's I/O counters of one disk or of all disks,
// sampled for a number of seconds.
#include <cstdio>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/exit_status.h"
#include "jobs/monitor_engine.h"
#include "jobs/monitor_json.h"
#include "jobs/monitor_report.h"
#include "platform/disk_stats.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage =
    "korvex monitor (--device PATH | --all) --seconds N [--interval-ms M] [--json]";
constexpr const char* kHelp =
    "Samples the kernel's I/O counters (/proc/diskstats) of one block device, or\n"
    "of all the machine's disks summed, for N seconds: read and write bytes and\n"
    "operations per second over each interval. The disk itself is not touched.\n"
    "\n"
    "  --device PATH     the block device to monitor (or --disk N)\n"
    "  --all             all disks: whole disks not stacked on others, no memory disks\n"
    "  --seconds N       how long, a whole number of seconds from 1\n"
    "  --interval-ms M   the sampling interval, 10 to 3600000 ms (default 1000)\n"
    "  --json            print one JSON document (schema korvex-report/1)\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit status: 0 done, 1 the counters could not be read or the disk went away,\n"
    "2 unusable command line or a device the kernel keeps no counters for,\n"
    "3 no disk.\n";
constexpr OptionSpec kOptions[] = {{"all", false}, {"seconds", true}, {"interval-ms", true}};
constexpr int64_t kMaxSeconds = 366LL * 24 * 3600;
constexpr int64_t kDefaultIntervalMs = 1000;
constexpr double kNsPerSecond = 1e9;

}  // namespace

int RunMonitor(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("monitor", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  const bool all = args->Has("all");
  const bool named = !args->common.devices.empty() || args->common.diskIndex >= 0;
  if (all == named) return UsageError("monitor", "give --device PATH or --all", kUsage);
  const std::optional<std::string> secondsText = args->Value("seconds");
  if (!secondsText) return UsageError("monitor", "--seconds N is needed", kUsage);
  const std::optional<int64_t> seconds = ParseInteger(*secondsText, 1, kMaxSeconds);
  if (!seconds)
    return UsageError("monitor", "--seconds takes a whole number from 1, not " + *secondsText, kUsage);
  int64_t intervalMs = kDefaultIntervalMs;
  if (const auto text = args->Value("interval-ms")) {
    const std::optional<int64_t> value = ParseInteger(*text, 10, 3600000);
    if (!value)
      return UsageError("monitor", "--interval-ms takes 10 to 3600000, not " + *text, kUsage);
    intervalMs = *value;
  }

  MonitorRequest request;
  request.source.allDisks = all;
  request.interval = std::chrono::milliseconds(intervalMs);
  request.intervals = static_cast<int>(std::max<int64_t>(1, *seconds * 1000 / intervalMs));
  std::unique_ptr<OpenedDisk> opened;
  if (all) {
    if (MonitoredNames(request.source).empty()) {
      std::fprintf(stderr, "korvex monitor: the machine lists no disk under /sys/block\n");
      return kExitNoDisk;
    }
  } else {
    int status = 0;
    opened = OpenNamedDisk("monitor", args->common, kUsage, status);
    if (!opened) return status;
    request.source.diskName = DiskStatsName(opened->drive->devicePath, request.source.sysRoot);
    // The monitor never touches the disk; an open handle would also keep a
    // detached loop device in place.
    opened->drive->handle.reset();
    if (request.source.diskName.empty())
      return UsageError("monitor",
                        opened->drive->devicePath + " is no block device: the kernel keeps no counters for it",
                        kUsage);
  }

  ProgressLine progress(args->common.quiet);
  const double totalSeconds = static_cast<double>(request.intervals) * intervalMs / 1000.0;
  int64_t baselineNs = -1;
  const auto outcome = RunWorker<MonitorSample, MonitorResult>(
      [&](RunFeed<MonitorSample>& feed) { return kvx::RunMonitor(request, feed); },
      [&](const MonitorSample& sample) {
        if (baselineNs < 0) baselineNs = sample.timeNs - sample.intervalNs;
        const double elapsed = static_cast<double>(sample.timeNs - baselineNs) / kNsPerSecond;
        progress.Show({100.0 * elapsed / totalSeconds,
                       static_cast<double>(sample.total.readBytes + sample.total.writeBytes),
                       elapsed, ""});
      });
  progress.Done();
  RunReport report{"monitor", "monitor", opened ? opened->drive : nullptr, outcome.started,
                   outcome.ended, outcome.run.end, outcome.run.error};
  report.signal = outcome.signal;
  return FinishRun(args->common, report, JsonReport(outcome.run.result),
                   MonitorText(outcome.run.result));
}

}  // namespace kvx::cli
