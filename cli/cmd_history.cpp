// korvex history: what is kept of a disk (its completed runs with their
// figures, its health readings, what regressed), its export as CSV, and
// forgetting it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDateTime>

#include "cli/cli_disk.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "jobs/exit_status.h"
#include "jobs/history_json.h"
#include "jobs/history_store.h"
#include "jobs/history_summary.h"

namespace kvx::cli {

namespace {

constexpr const char* kUsage =
    "korvex history (--device PATH | --disk N) [--since DATE] [--json]\n"
    "       korvex history --export FILE.csv [--device PATH]... [--since DATE]\n"
    "       korvex history --forget (--device PATH | --disk N)";
constexpr const char* kHelp =
    "Lists what is kept of a disk: every completed run of korvex and of the\n"
    "window with its figures, the health readings (temperature, reallocated,\n"
    "pending and uncorrectable sectors, NVMe wear) and every regression: a\n"
    "count of bad sectors that grew, NVMe wear that jumped, a benchmark below\n"
    "80 % of the median of the disk's earlier runs, a scan with more damaged\n"
    "blocks than the last one.\n"
    "\n"
    "  --device PATH    the block device or image file\n"
    "  --disk N         the disk numbered N by korvex list\n"
    "  --since DATE     only what came since DATE (2026-12-01 or an ISO 8601\n"
    "                   time, UTC)\n"
    "  --json           print one JSON document (schema korvex-report/1)\n"
    "  --export FILE    write the runs' figures and the readings as CSV, of the\n"
    "                   disks named or of every disk kept\n"
    "  --forget         drop all that is kept of the disk\n"
    "  --state-dir DIR  the folder of the history (KORVEX_STATE_DIR, else\n"
    "                   /var/lib/korvex for root, ~/.local/state/korvex)\n"
    "\n"
    "Exit status: 0 shown, written or forgotten, 1 the history or the file\n"
    "cannot be read or written, 2 unusable command line, 3 the disk cannot be\n"
    "opened.\n";

constexpr OptionSpec kOptions[] = {{"since", true}, {"export", true}, {"forget", false}};

std::optional<HistoryClock::time_point> ParseSince(const std::string& text) {
  const QString given = QString::fromStdString(text);
  const QDate day = QDate::fromString(given, Qt::ISODate);
  if (day.isValid() && given.size() == 10)
    return HistoryClock::time_point(std::chrono::milliseconds(day.startOfDay(Qt::UTC).toMSecsSinceEpoch()));
  return ParseIsoUtc(given);
}

std::string Figure(const std::string& name, double value) {
  char text[96];
  if (name.ends_with("_bytes_per_s"))
    std::snprintf(text, sizeof text, "%s %.1f MB/s", name.substr(0, name.size() - 12).c_str(), value / 1e6);
  else
    std::snprintf(text, sizeof text, "%s %.15g", name.c_str(), value);
  return text;
}

std::string TextOf(const DriveHistory& history) {
  std::string text = "drive " + history.drive.key + "\n";
  if (history.runs.empty() && history.readings.empty()) return text + "nothing kept\n";
  for (const StoredRun& run : history.runs) {
    text += IsoUtc(run.ended).toStdString() + "  " + run.test;
    if (!run.settings.empty()) text += "  (" + run.settings + ")";
    for (const auto& [name, value] : run.summary) text += "  " + Figure(name, value);
    text += "\n";
  }
  text += std::to_string(history.readings.size()) + " readings";
  if (!history.readings.empty())
    text += " from " + IsoUtc(history.readings.front().at).toStdString() + " to " +
            IsoUtc(history.readings.back().at).toStdString();
  text += "\n";
  for (const Regression& r : history.regressions)
    text += "regression " + IsoUtc(r.at).toStdString() + ": " + RegressionMessage(r).toStdString() + "\n";
  return text;
}

int Export(const std::string& path, const ParsedArgs& args, HistoryStore& store,
           HistoryClock::time_point since) {
  std::vector<DriveIdentity> drives;
  if (args.common.devices.empty() && args.common.diskIndex < 0) {
    drives = store.Drives();
  } else {
    int status = 0;
    const std::unique_ptr<OpenedDisk> opened = OpenAllDisks("history", args.common, kUsage, status);
    if (!opened) return status;
    for (int i = 0; i < opened->table->count; ++i)
      drives.push_back(IdentityOf(opened->table->records[static_cast<size_t>(i)]));
  }
  std::vector<DriveHistory> histories;
  for (const DriveIdentity& drive : drives) histories.push_back(store.Load(drive, since));
  const std::string csv = HistoryCsv(histories);
  FILE* file = std::fopen(path.c_str(), "w");
  const bool written = file && std::fwrite(csv.data(), 1, csv.size(), file) == csv.size();
  const int error = errno;
  if (!file || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "korvex history: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

int RunHistory(int argc, char** argv) {
  int parseStatus = 0;
  const auto args = ParseCommand("history", argc, argv, kOptions, kUsage, kHelp, false, parseStatus);
  if (!args) return parseStatus;
  HistoryClock::time_point since{};
  if (const auto text = args->Value("since")) {
    const auto parsed = ParseSince(*text);
    if (!parsed)
      return UsageError("history", "--since takes a date (2026-12-01) or an ISO 8601 time, not \"" +
                                       *text + "\"", kUsage);
    since = *parsed;
  }
  const std::optional<std::string> exportPath = args->Value("export");
  if (exportPath && exportPath->empty()) return UsageError("history", "--export names no file", kUsage);
  if (exportPath && (args->Has("forget") || args->common.json))
    return UsageError("history", "--export goes with neither --forget nor --json", kUsage);
  if (args->Has("forget") && args->Has("since"))
    return UsageError("history", "--forget drops all; it takes no --since", kUsage);

  std::string error;
  const std::unique_ptr<HistoryStore> store = HistoryStore::OpenDefault(error);
  if (!store) {
    std::fprintf(stderr, "korvex history: %s\n", error.c_str());
    return kExitFailed;
  }
  if (exportPath) return Export(*exportPath, *args, *store, since);

  int status = 0;
  const WallClock::time_point started = WallClock::now();
  const std::unique_ptr<OpenedDisk> opened = OpenNamedDisk("history", args->common, kUsage, status);
  if (!opened) return status;
  const DriveIdentity drive = IdentityOf(*opened->drive);
  if (args->Has("forget")) {
    if (!store->Forget(drive) && !store->LastError().empty()) {
      std::fprintf(stderr, "korvex history: %s\n", store->LastError().c_str());
      return kExitFailed;
    }
    std::printf("forgotten: %s\n", drive.key.c_str());
    return kExitDone;
  }
  const DriveHistory history = store->Load(drive, since);
  const RunReport report{"history", "history", opened->drive, started, WallClock::now(),
                         RunEnd::kCompleted, {}};
  return FinishRun(args->common, report, HistoryJson(history), TextOf(history));
}

}  // namespace kvx::cli
