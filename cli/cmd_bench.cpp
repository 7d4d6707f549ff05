// korvex bench: the low-level benchmark (transfer rate, access time, burst
// rate and CPU usage) of one disk, reading only.
#include <cstdio>
#include <string>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_json.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/benchmark_report.h"
#include "jobs/exit_status.h"
#include "jobs/run_lock_refusal.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage =
    "korvex bench (--device PATH | --disk N) [--block-size SECTORS] [--json] [--quiet]\n"
    "       korvex bench --profile default|nvme (--device PATH | --disk N | --mount DIR)\n"
    "                    [--write --yes-erase NAME] [--size MIB] [--seconds S] [--json] [--quiet]";
constexpr const char* kHelp =
    "Measures the disk's read transfer rate at 200 places from its start to its\n"
    "end, its access time over 800 random reads, its burst rate and the CPU usage\n"
    "while the transfer rate is measured. Nothing is written.\n"
    "\n"
    "  --device PATH         the block device or image file to measure\n"
    "  --disk N              the disk numbered N in `korvex list`\n"
    "  --block-size SECTORS  sectors per transfer-rate read: a power of two from\n"
    "                        1 to 16384 (default 128)\n"
    "  --profile SET         instead, the queue-depth profiles through io_uring:\n"
    "                        default (SEQ1M Q8T1, SEQ1M Q1T1, RND4K Q32T1, RND4K Q1T1)\n"
    "                        or nvme (SEQ1M Q8T1, SEQ128K Q32T1, RND4K Q32T16, RND4K Q1T1),\n"
    "                        each read, with its MB/s, IOPS and latency percentiles\n"
    "  --mount DIR           the profiles on a test file of their own on the volume\n"
    "                        mounted at DIR, read and written (the file is removed)\n"
    "  --write               the profiles also write the disk: only one with nothing\n"
    "                        on it, and only with --yes-erase and the disk's serial\n"
    "                        number (its kernel name when it has none)\n"
    "  --size MIB            the region the profiles move over (default 1024)\n"
    "  --seconds S           each profile's time, 1 to 600 (default 5)\n"
    "  --json                print one JSON document (schema korvex-report/1)\n"
    "  --quiet               no progress on standard error\n"
    "\n"
    "Exit status: 0 measured, 1 the run failed (a read error, the disk gone,\n"
    "stopped), 2 unusable command line or refused (the disk too small, another\n"
    "Korvex process writing it), 3 the disk cannot be opened.\n";

constexpr OptionSpec kOptions[] = {{"block-size", true}, {"profile", true}, {"mount", true},
                                   {"write", false},     {"yes-erase", true}, {"size", true},
                                   {"seconds", true}};

// What the worker is doing, for the progress line.
ProgressFigures Progress(const BenchmarkResult& r, double elapsed) {
  ProgressFigures figures;
  figures.elapsedSeconds = elapsed;
  char note[64];
  if (!r.transfer.completed) {
    if (!r.transfer.samples.empty()) figures.bytesPerSecond = r.transfer.samples.back().bytesPerSecond;
    std::snprintf(note, sizeof note, "transfer rate %zu of %d", r.transfer.samples.size(),
                  kRateSamples);
  } else if (!r.access.completed) {
    std::snprintf(note, sizeof note, "access time %zu of %d", r.access.samples.size(),
                  kAccessSamples);
  } else {
    std::snprintf(note, sizeof note, "burst rate");
  }
  figures.note = note;
  return figures;
}

}  // namespace

int RunBench(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("bench", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;

  if (args->Value("profile")) {
    if (args->Value("block-size")) return UsageError("bench", "--block-size does not go with --profile", kUsage);
    return RunBenchProfiles(*args, kUsage);
  }
  for (const char* option : {"mount", "write", "yes-erase", "size", "seconds"})
    if (args->Has(option)) return UsageError("bench", std::string("--") + option + " goes with --profile only", kUsage);

  BenchmarkRequest request;
  if (const auto text = args->Value("block-size")) {
    const auto sectors = ParseInteger(*text, 1, kMaxBlockSectors);
    if (!sectors || !UsableBlockSize(*sectors))
      return UsageError("bench", "--block-size takes a power of two from 1 to 16384, not " + *text,
                        kUsage);
    request.blockSize = static_cast<int32_t>(*sectors);
  }

  int status = 0;
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("bench", args->common, kUsage, status);
  if (!opened) return status;
  const DriveRecord& drive = *opened->drive;
  if (drive.sectorCount < BenchmarkMinimumSectors(request.blockSize)) {
    std::fprintf(stderr,
                 "korvex bench: %s is too small for blocks of %d sectors: it needs %llu sectors\n",
                 drive.devicePath.c_str(), request.blockSize,
                 static_cast<unsigned long long>(BenchmarkMinimumSectors(request.blockSize)));
    return kExitUsage;
  }
  std::unique_ptr<DiskRunLock> lock;
  if (const std::string busy = LockForReadingRun(opened->system.get(), drive.devicePath, lock);
      !busy.empty()) {
    std::fprintf(stderr, "korvex bench: %s\n", busy.c_str());
    return kExitUsage;
  }
  request.disk = drive;

  ProgressLine progress(args->common.quiet);
  const auto started = std::chrono::steady_clock::now();
  const CliOutcome<BenchmarkResult> outcome = RunWorker<BenchmarkResult, BenchmarkResult>(
      [&request](BenchmarkFeed& feed) { return RunBenchmark(request, feed); },
      [&](const BenchmarkResult& snapshot) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        progress.Show(Progress(snapshot, elapsed.count()));
      });
  progress.Done();

  const RunOutcome<BenchmarkResult>& run = outcome.run;
  const RunReport report{"bench", "bench", &drive, outcome.started, outcome.ended,
                         run.end, run.error, false, outcome.signal};
  return FinishRun(args->common, report, JsonReport(run.result), TextReport(run.result));
}

}  // namespace kvx::cli
