// korvex usage: the sizes of a folder and of every folder below it.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "jobs/exit_status.h"
#include "jobs/folder_report.h"
#include "jobs/folder_usage_json.h"
#include "jobs/folder_walk.h"
#include "platform/folder_reader.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex usage PATH [--json] [--quiet]";
constexpr const char* kHelp =
    "Walks the folder PATH and every folder below it on the same filesystem\n"
    "and prints the apparent size of the files in each, as the Folder Usage\n"
    "tab does. Mount points inside PATH are left out, symbolic links are not\n"
    "followed, and a file with several links counts once. A folder that\n"
    "cannot be read is marked and counted as nothing.\n"
    "\n"
    "  --json   print one JSON document (schema korvex-report/1); its folder\n"
    "           tree goes 32 levels below PATH, deeper folders in their sums\n"
    "  --quiet  no progress on standard error\n"
    "\n"
    "Exit status: 0 walked to the end, 1 the walk could not go on (too many\n"
    "open files, no memory) or was stopped by a signal, 2 unusable command\n"
    "line or PATH is no folder.\n";

}  // namespace

int RunUsage(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("usage", argc, argv, {}, kUsage, kHelp, true, parseStatus);
  if (!args) return parseStatus;
  if (!args->common.devices.empty() || args->common.diskIndex >= 0)
    return UsageError("usage", "--device and --disk do not apply: name a folder", kUsage);
  if (args->operands.size() != 1) return UsageError("usage", "name one folder", kUsage);
  const std::string& path = args->operands[0];
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return UsageError("usage", path + ": " + std::strerror(errno), kUsage);
  if (!S_ISDIR(st.st_mode)) return UsageError("usage", path + ": " + std::strerror(ENOTDIR), kUsage);

  LinuxFolderReader reader;
  UsageRequest request;
  request.roots = {path};
  request.reader = &reader;
  ProgressLine progress(args->common.quiet);
  const auto started = std::chrono::steady_clock::now();
  auto outcome = RunWorker<UsageCounts, UsageTree>(
      [&request](RunFeed<UsageCounts>& feed) { return kvx::RunUsage(request, feed); },
      [&](const UsageCounts& counts) {
        ProgressFigures figures;
        figures.elapsedSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        figures.note = std::to_string(counts.folders) + " folders, " + std::to_string(counts.files) +
                       " files, " + std::to_string(counts.bytes) + " bytes";
        progress.Show(figures);
      });
  progress.Done();
  const UsageTree& tree = outcome.run.result;
  RunReport report{"usage", "usage", nullptr, outcome.started, outcome.ended,
                   outcome.run.end, outcome.run.error, false, outcome.signal};
  return FinishRun(args->common, report, JsonReport(tree), TextReport(tree));
}

}  // namespace kvx::cli
