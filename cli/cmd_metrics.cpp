// korvex metrics: the health of every disk in the Prometheus text format,
// for the node exporter's textfile collector.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/cli_disk.h"
#include "cli/commands.h"
#include "jobs/exit_status.h"
#include "jobs/health_metrics.h"
#include "platform/file_replace.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage = "korvex metrics [--textfile PATH] [--device PATH]...";
constexpr const char* kHelp =
    "Reads the health of every disk of the machine (or of those named with\n"
    "--device) and prints it in the Prometheus text exposition format: the\n"
    "disk's identity, capacity, temperature, verdict, power-on time, its SMART\n"
    "attributes or NVMe health log. A disk whose health cannot be read has\n"
    "korvex_scrape_ok 0 and nothing else.\n"
    "\n"
    "  --textfile PATH  write the metrics to PATH instead, replacing it whole\n"
    "                   (for the node exporter's textfile collector the name\n"
    "                   ends in .prom)\n"
    "  --device PATH    read this block device or image file (repeatable)\n"
    "\n"
    "Exit status: 0 the metrics were written (also when a disk could not be\n"
    "read), 1 the file cannot be written, 2 unusable command line, 3 no disk\n"
    "could be opened.\n";

constexpr OptionSpec kOptions[] = {{"textfile", true}};

DiskMetrics MetricsOf(const DriveRecord& drive) {
  DiskMetrics disk{drive, drive.handle != nullptr, {}};
  if (!disk.readable) return disk;
  disk.health = ReadHealth(drive);
  // A drive that announces SMART and then fails to answer is a failed read, not "no SMART".
  disk.readable = disk.health.source != HealthSource::kNone || !AnnouncesHealth(drive);
  return disk;
}

// Replaces the file at path whole, so that a collector never reads half of it.
bool WriteTextfile(const std::string& path, const std::string& text) {
  const std::filesystem::path file(path);
  const std::string folderPath = file.has_parent_path() ? file.parent_path().string() : ".";
  const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // 0644 whatever the umask: the exporter runs as a user of its own.
  const bool written = folder >= 0 && ReplaceFileIn(folder, file.filename().string(), text, 0644);
  const int error = errno;
  if (folder >= 0) close(folder);
  if (!written)
    std::fprintf(stderr, "korvex metrics: %s: cannot be written: %s\n", path.c_str(),
                 std::strerror(error));
  return written;
}

}  // namespace

int RunMetrics(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("metrics", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  if (args->common.json) return UsageError("metrics", "--json does not apply here", kUsage);
  const std::optional<std::string> textfile = args->Value("textfile");
  if (textfile && (textfile->empty() || textfile->back() == '/'))
    return UsageError("metrics", "--textfile names no file", kUsage);

  int status = 0;
  const std::unique_ptr<OpenedDisk> opened = OpenAllDisks("metrics", args->common, kUsage, status);
  if (!opened) return status;
  std::vector<DiskMetrics> disks;
  for (int i = 0; i < opened->table->count; ++i)
    disks.push_back(MetricsOf(opened->table->records[static_cast<size_t>(i)]));
  const std::string text = PrometheusMetrics(disks);

  if (textfile) return WriteTextfile(*textfile, text) ? kExitDone : kExitFailed;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

}  // namespace kvx::cli
