// korvex filebench: write and read rates of a test file on a mounted
// volume, for the fifteen transfer sizes of the File Benchmark tab.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <tuple>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/exit_status.h"
#include "jobs/file_bench_engine.h"
#include "jobs/file_bench_json.h"
#include "jobs/file_bench_report.h"
#include "platform/test_file.h"

namespace kvx::cli {

namespace {

constexpr const char* kCommand = "filebench";
constexpr const char* kUsage =
    "korvex filebench --mount DIR [--file-size SIZE] [--delay SECONDS] [--seconds S] [--json] "
    "[--quiet]";
constexpr const char* kHelp =
    "Creates a test file of its own in DIR, the mount point of a disk's\n"
    "volume, and for each transfer size from 0.5 KB to 8192 KB writes it, then\n"
    "reads it, unbuffered and write-through, for a minimum time each. The file\n"
    "is removed at the end, also when the run fails or a signal stops it.\n"
    "\n"
    "  --mount DIR       the mount point of the volume to test (required)\n"
    "  --file-size SIZE  the test file: 32K, 64K ... 512M (a power of two;\n"
    "                    K and M are 1024 and 1048576 bytes); default 64M\n"
    "  --delay SECONDS   pause after each size's write, 0 to 1000; default 0\n"
    "  --seconds S       minimum time per size and direction, above 0 and at\n"
    "                    most 60 (a decimal number); default 2\n"
    "  --json            print one JSON document (schema korvex-report/1)\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit status: 0 completed, 1 the run failed (no room for the file, an I/O\n"
    "error, a filesystem without direct I/O) or was stopped by a signal, 2\n"
    "unusable command line or DIR is not where a disk's volume is mounted, 3\n"
    "the volume's disk cannot be opened.\n";

constexpr OptionSpec kOptions[] = {
    {"mount", true}, {"file-size", true}, {"delay", true}, {"seconds", true}};

// "64M", "32K" or a number of bytes: one of the test file's sizes, else -1.
int64_t ParseFileSize(std::string text) {
  int64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  if (unit != 1) text.pop_back();
  const auto number = ParseInteger(text, 1, FileBenchFileBytes(kFileSizeChoices - 1));
  if (!number || FileSizeIndexOf(*number * unit) < 0) return -1;
  return *number * unit;
}

// A decimal number of seconds in (0, 60], whatever the locale; -1 when not.
double ParseSeconds(const std::string& text) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds,
                                         std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0 && seconds <= 60))
    return -1;
  return seconds;
}

// The run's progress: directions measured of the thirty, the last rate.
ProgressFigures Figures(const FileBenchResult& result, double elapsed) {
  ProgressFigures figures;
  figures.elapsedSeconds = elapsed;
  int measured = 0;
  for (const FileBenchSize& size : result.sizes) {
    for (const auto& [seconds, rate, what] :
         {std::tuple{size.writeSeconds, size.writeBytesPerSecond, "write"},
          std::tuple{size.readSeconds, size.readBytesPerSecond, "read"}}) {
      if (seconds <= 0) continue;
      ++measured;
      figures.bytesPerSecond = rate;
      figures.note = std::string(what) + " " + std::to_string(size.bytes) + "-byte transfers";
    }
  }
  figures.percent = 100.0 * measured / (2 * kFileBenchSizes);
  return figures;
}

}  // namespace

int RunFileBench(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand(kCommand, argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  if (!args->common.devices.empty() || args->common.diskIndex >= 0)
    return UsageError(kCommand, "--device and --disk do not apply: name the volume with --mount", kUsage);
  const auto mount = args->Value("mount");
  if (!mount) return UsageError(kCommand, "name the volume with --mount DIR", kUsage);

  FileBenchRequest request;
  request.fileSizeBytes = FileBenchFileBytes(kDefaultFileSizeIndex);
  if (const auto size = args->Value("file-size")) {
    request.fileSizeBytes = ParseFileSize(*size);
    if (request.fileSizeBytes < 0) return UsageError(kCommand, "--file-size " + *size + ": not 32K to 512M", kUsage);
  }
  if (const auto delay = args->Value("delay")) {
    const auto seconds = ParseInteger(*delay, 0, kMaxWriteDelaySeconds);
    if (!seconds) return UsageError(kCommand, "--delay " + *delay + ": not 0 to 1000", kUsage);
    request.delaySeconds = static_cast<int32_t>(*seconds);
  }
  if (const auto seconds = args->Value("seconds")) {
    request.minimumSeconds = ParseSeconds(*seconds);
    if (request.minimumSeconds < 0) return UsageError(kCommand, "--seconds " + *seconds + ": not above 0 and at most 60", kUsage);
  }

  int status = 0;
  const std::unique_ptr<OpenedDisk> opened =
      OpenMountedVolume(kCommand, args->common, *mount, kUsage, request.folder, status);
  if (!opened) return status;
  request.model = opened->drive->model;
  LinuxTestFolder files;
  request.files = &files;

  ProgressLine progress(args->common.quiet);
  const auto started = std::chrono::steady_clock::now();
  auto outcome = RunWorker<FileBenchResult, FileBenchResult>(
      [&request](RunFeed<FileBenchResult>& feed) { return kvx::RunFileBench(request, feed); },
      [&](const FileBenchResult& snapshot) {
        progress.Show(Figures(snapshot, std::chrono::duration<double>(
                                            std::chrono::steady_clock::now() - started)
                                            .count()));
      });
  progress.Done();
  const FileBenchResult& result = outcome.run.result;
  RunReport report{kCommand, kCommand, opened->drive, outcome.started, outcome.ended,
                   outcome.run.end, outcome.run.error, false, outcome.signal};
  return FinishRun(args->common, report, JsonReport(result), TextReport(result));
}

}  // namespace kvx::cli
