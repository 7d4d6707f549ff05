// The size of a year of history: drives read every minute for a year, as
// the window and the metrics timer keep them (thinned to one reading per
// ten minutes after a day), each with a weekly benchmark and a monthly
// scan, written through the store itself into a scratch folder.
// usage: kvx_bench_history [--drives N] [--days D] [--dir FOLDER] [--every-minute 1]
// (--every-minute 1 feeds every minute's reading, as the programs do, for
// the whole span: slower, and it shows what the thinning leaves behind.)
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "jobs/history_keeper.h"
#include "jobs/history_store.h"
#include "jobs/report_json.h"

namespace {

using namespace std::chrono_literals;
using kvx::HistoryClock;

// Thirty attributes as a desktop disk lists them; those that move in use
// change as a busy disk's do.
struct Attribute {
  int id;
  int64_t start;
};
constexpr Attribute kAttributes[] = {
    {1, 0},   {3, 0},   {4, 1200}, {5, 0},    {7, 0},    {9, 20000}, {10, 0},  {12, 1100}, {183, 0}, {184, 0},
    {187, 0}, {188, 0}, {189, 0},  {190, 35}, {191, 12}, {192, 90},  {193, 4000}, {194, 35}, {195, 0}, {196, 0},
    {197, 0}, {198, 0}, {199, 0},  {200, 0},  {240, 19000}, {241, 900000000}, {242, 1200000000}, {170, 100},
    {171, 0}, {172, 0},
};

QJsonObject Document(const char* test, HistoryClock::time_point ended, QJsonObject result) {
  return QJsonObject{{"schema", "korvex-report/1"},
                     {"program", QJsonObject{{"name", "korvex"}, {"version", "0.1"}}},
                     {"test", test},
                     {"started", kvx::IsoUtc(ended - 10min)},
                     {"ended", kvx::IsoUtc(ended)},
                     {"outcome", "completed"},
                     {"result", result}};
}

// A benchmark's document as large as a real one: its samples and accesses.
QJsonObject Bench(HistoryClock::time_point ended, std::mt19937& random) {
  QJsonArray samples, accesses;
  for (int k = 0; k < 400; ++k)
    samples.append(QJsonObject{{"position_percent", k / 4.0},
                               {"rate_bytes_per_s", 180e6 - k * 2e5 + random() % 1000000},
                               {"served_by_cache", false}});
  for (int k = 0; k < 400; ++k)
    accesses.append(QJsonObject{{"lba", static_cast<qint64>(random() % 1000000000)},
                                {"distance_sectors", static_cast<qint64>(random() % 1000000000)},
                                {"microseconds", 8000.0 + random() % 9000}});
  return Document("bench", ended,
                  QJsonObject{{"mode", "read"},
                              {"block_bytes", 65536},
                              {"transfer", QJsonObject{{"completed", true},
                                                       {"samples", samples},
                                                       {"average_bytes_per_s", 140e6}}},
                              {"access", QJsonObject{{"completed", true},
                                                     {"samples", accesses},
                                                     {"average_us", 12500.0}}}});
}

// A scan's document with its 2,500 blocks.
QJsonObject Scan(HistoryClock::time_point ended, std::mt19937& random) {
  QJsonArray blocks;
  for (int k = 0; k < 2500; ++k)
    blocks.append(QJsonObject{{"lba", static_cast<qint64>(k) * 781250},
                              {"sectors", 781250},
                              {"state", "good"},
                              {"read_us", 5000.0 + random() % 3000},
                              {"sectors_read", 781250}});
  return Document("scan", ended,
                  QJsonObject{{"quick", false},
                              {"fast", false},
                              {"blocks_total", 2500},
                              {"blocks_done", 2500},
                              {"blocks_damaged", 0},
                              {"blocks", blocks}});
}

uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int drives = 64, days = 365;
  bool everyMinute = false;
  std::string dir = "/dev/shm";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--drives")) drives = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--days")) days = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
    else if (!std::strcmp(argv[i], "--every-minute")) everyMinute = std::atoi(argv[i + 1]) != 0;
  }
  char pattern[4096];
  std::snprintf(pattern, sizeof pattern, "%s/kvx-history-XXXXXX", dir.c_str());
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = std::string(pattern) + "/history.db";
  std::string error;
  auto store = kvx::HistoryStore::Open(path, error);
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::mt19937 random(7);
  const HistoryClock::time_point end = HistoryClock::now();
  const HistoryClock::time_point start = end - std::chrono::days(days);
  const auto began = std::chrono::steady_clock::now();
  uint64_t readings = 0, runs = 0;
  for (int d = 0; d < drives; ++d) {
    const kvx::DriveIdentity drive{"wwn:naa.5000c500" + std::to_string(10000000 + d), kvx::DriveKeyKind::kWwn,
                                   "KVX DISK 4000", "S" + std::to_string(d), "/dev/sd"};
    std::map<int, int64_t> values;
    for (const Attribute& a : kAttributes) values[a.id] = a.start;
    // Older than a day the store would keep one reading per ten minutes of
    // the minute's readings: fed that way, the year takes minutes, not hours.
    for (HistoryClock::time_point at = start; at <= end; at += everyMinute || at >= end - 25h ? 1min : 10min) {
      const int64_t minute = std::chrono::duration_cast<std::chrono::minutes>(at - start).count();
      kvx::HealthReading reading;
      reading.at = at;
      reading.temperatureCelsius = 32 + static_cast<int>((minute / 37) % 9);
      values[9] = 20000 + minute / 60;
      values[241] += static_cast<int64_t>(random() % 400000);
      values[242] += static_cast<int64_t>(random() % 900000);
      values[190] = values[194] = *reading.temperatureCelsius;
      if (minute % 240 == 0) ++values[193];
      reading.values = values;
      if (!store->StoreReading(drive, reading)) {
        std::fprintf(stderr, "%s\n", store->LastError().c_str());
        return 1;
      }
      ++readings;
    }
    for (HistoryClock::time_point at = start + 1h; at <= end; at += std::chrono::days(7)) {
      QJsonObject document = Bench(at, random);
      kvx::KeepRun(*store, drive, document);
      ++runs;
    }
    for (HistoryClock::time_point at = start + 2h; at <= end; at += std::chrono::days(30)) {
      QJsonObject document = Scan(at, random);
      kvx::KeepRun(*store, drive, document);
      ++runs;
    }
  }
  store.reset();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const uint64_t bytes = FileBytes(path) + FileBytes(path + "-wal");
  std::printf("%d drives, %d days: %llu readings kept of %llu minutes, %llu runs, %.1f MB (%.1f bytes a reading), "
              "written in %.0f s\n",
              drives, days, static_cast<unsigned long long>(readings),
              static_cast<unsigned long long>(static_cast<uint64_t>(drives) * days * 1440),
              static_cast<unsigned long long>(runs), bytes / 1e6,
              static_cast<double>(bytes) / static_cast<double>(readings), seconds);
  // KVX_KEEP=1 leaves the database for a look inside.
  if (!std::getenv("KVX_KEEP")) {
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
  } else {
    std::printf("kept %s\n", path.c_str());
  }
  return 0;
}
