// korvex metrics: the health of every disk in the Prometheus text format,
// for the node exporter's textfile collector.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/cli_disk.h"
#include "cli/commands.h"
#include "jobs/exit_status.h"
#include "jobs/health_metrics.h"
#include "jobs/health_watch.h"
#include "jobs/history_json.h"
#include "jobs/history_keeper.h"
#include "platform/file_replace.h"
#include "platform/journal.h"
#include "platform/state_dir.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage =
    "korvex metrics [--textfile PATH] [--device PATH]... [--critical-temperature C] "
    "[--state-dir DIR]";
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
    "  --critical-temperature C\n"
    "                   the critical temperature in degrees Celsius (55)\n"
    "  --state-dir DIR  where each disk's last verdict and temperature, and the\n"
    "                   history of its readings, are kept\n"
    "                   (KORVEX_STATE_DIR, else /var/lib/korvex for root,\n"
    "                   ~/.local/state/korvex for others)\n"
    "\n"
    "A disk whose verdict changed since the last run, or whose temperature\n"
    "reached the critical temperature or fell below it again, gets an entry\n"
    "in the system journal at warning priority (journalctl -p warning\n"
    "SYSLOG_IDENTIFIER=korvex); without a journal it goes to standard error.\n"
    "Each disk's reading is kept in its history (see korvex history).\n"
    "\n"
    "Exit status: 0 the metrics were written (also when a disk could not be\n"
    "read), 1 the file cannot be written, 2 unusable command line, 3 no disk\n"
    "could be opened.\n";

constexpr OptionSpec kOptions[] = {
    {"textfile", true}, {"critical-temperature", true}};
// The program's default critical temperature, as the window's options have it.
constexpr int kDefaultCriticalCelsius = 55;
constexpr const char* kStateFile = "metrics-state";
// A state file is a line per disk; anything this big is not ours.
constexpr size_t kMaxStateBytes = 1 << 20;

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

void Warn(const std::string& what, int error) {
  std::fprintf(stderr, "korvex metrics: %s: %s\n", what.c_str(), std::strerror(error));
}

std::string ReadStateFile(int folder, const std::string& folderPath) {
  const int fd = openat(folder, kStateFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) Warn(folderPath + "/" + kStateFile + ": cannot be read", errno);
    return {};
  }
  std::string text;
  char chunk[8192];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0 && text.size() <= kMaxStateBytes)
    text.append(chunk, static_cast<size_t>(got));
  close(fd);
  return text;
}

void SendChange(const HealthChange& change) {
  const std::vector<std::string> fields = JournalFields(change);
  const int sent = SendJournalEntry(fields);
  if (sent < 0)  // fields[0] is the MESSAGE=
    Warn("no journal takes the entry \"" + fields[0].substr(8) + "\"", -sent);
}

// Compares this run with the last one kept in the state folder, tells the
// journal what changed and keeps this run. The folder is locked meanwhile,
// so that two runs at once tell each change once.
void WatchChanges(const std::string& folderPath, const std::vector<DiskMetrics>& disks,
                  int criticalCelsius) {
  const int folder = OpenStateDir(folderPath);
  if (folder < 0) {
    Warn("the state folder " + (folderPath.empty() ? std::string("(none: no HOME)") : folderPath) +
             " cannot be opened; changes are not watched",
         errno);
    return;
  }
  if (flock(folder, LOCK_EX) != 0) Warn(folderPath + ": cannot be locked", errno);
  const std::string text = ReadStateFile(folder, folderPath);
  std::optional<WatchState> before = text.empty() ? WatchState{} : ParseWatchState(text);
  if (!before) {
    std::fprintf(stderr, "korvex metrics: %s/%s is not a state file; it is written anew\n",
                 folderPath.c_str(), kStateFile);
    before = WatchState{};
  }
  const WatchStep step = WatchRun(*before, disks, criticalCelsius);
  for (const HealthChange& change : step.changes) SendChange(change);
  if (!ReplaceFileIn(folder, kStateFile, FormatWatchState(step.state), 0644))
    Warn(folderPath + "/" + kStateFile + ": cannot be written", errno);
  close(folder);
}

// Keeps each disk's health reading in the history; what grew since the
// last reading is told on standard error.
void KeepReadings(const std::vector<DiskMetrics>& disks) {
  std::string error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::OpenDefault(error);
  if (!store) {
    std::fprintf(stderr, "korvex metrics: the readings are not kept: %s\n", error.c_str());
    return;
  }
  const auto now = HistoryClock::now();
  for (const DiskMetrics& disk : disks) {
    const std::optional<HealthReading> reading = ReadingOf(disk.health, now);
    if (!reading) continue;
    for (const Regression& r : KeepReading(*store, IdentityOf(disk.drive), *reading))
      std::fprintf(stderr, "korvex metrics: %s: warning: %s\n", disk.drive.devicePath.c_str(),
                   RegressionMessage(r).toUtf8().constData());
  }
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
  int criticalCelsius = kDefaultCriticalCelsius;
  if (const auto text = args->Value("critical-temperature")) {
    const std::optional<int64_t> value = ParseInteger(*text, -273, 1000);
    if (!value)
      return UsageError("metrics", "--critical-temperature takes whole degrees Celsius", kUsage);
    criticalCelsius = static_cast<int>(*value);
  }
  const std::string stateDir = DefaultStateDir();

  int status = 0;
  const std::unique_ptr<OpenedDisk> opened = OpenAllDisks("metrics", args->common, kUsage, status);
  if (!opened) return status;
  std::vector<DiskMetrics> disks;
  for (int i = 0; i < opened->table->count; ++i)
    disks.push_back(MetricsOf(opened->table->records[static_cast<size_t>(i)]));
  const std::string text = PrometheusMetrics(disks);

  bool written = false;
  if (textfile) {
    written = WriteTextfile(*textfile, text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    written = std::fflush(stdout) == 0;
  }
  WatchChanges(stateDir, disks, criticalCelsius);
  KeepReadings(disks);
  return written ? kExitDone : kExitFailed;
}

}  // namespace kvx::cli
