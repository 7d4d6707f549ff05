// kvx_bench_transfer: the transfer-rate and access-time phases on a device
// against fio reading the very same sectors (fio replays an iolog of the
// phase's reads: same offsets, lengths and order, one read at a time,
// O_DIRECT). Each round runs both in turn, the order alternating from
// round to round so that neither always finds the other's cache warm, and
// the spread of the ratios over the rounds is printed. Reads only.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/benchmark_engine.h"
#include "jobs/benchmark_refusal.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"

namespace {

using kvx::DeviceProperties;
using kvx::DiskHandle;

struct LoggedRead {
  int64_t offset;
  size_t length;
  bool operator==(const LoggedRead&) const = default;
};

// Logs where each read began and passes it to the device. Without a
// device it moves no data and answers as a device of the same size would,
// so that an engine run only plans its reads. Refuses writes.
class ReadLog : public DiskHandle {
 public:
  ReadLog(std::string path, std::shared_ptr<DiskHandle> device, DeviceProperties properties)
      : path_(std::move(path)), device_(std::move(device)), properties_(std::move(properties)) {
    reads.reserve(1 << 20);
  }

  std::vector<LoggedRead> reads;

  const std::string& Path() const override { return path_; }
  int64_t Seek(int64_t offset) override {
    position_ = device_ ? device_->Seek(offset) : offset;
    return position_;
  }
  int64_t Read(void* buffer, size_t length) override {
    reads.push_back({position_, length});
    const int64_t size = static_cast<int64_t>(properties_.sizeBytes);
    const int64_t moved = device_ ? device_->Read(buffer, length)
                                  : std::clamp<int64_t>(size - position_, 0, length);
    if (moved > 0) position_ += moved;
    return moved;
  }
  int64_t Write(const void*, size_t) override {
    errno = EPERM;
    return -1;
  }
  bool AcceptsScsiCommands() override { return false; }
  bool ScsiCommand(kvx::ScsiRequest&) override { return false; }
  bool QueryProperties(DeviceProperties& out) override {
    out = properties_;
    return true;
  }
  int LastError() const override { return device_ ? device_->LastError() : 0; }

 private:
  std::string path_;
  std::shared_ptr<DiskHandle> device_;
  DeviceProperties properties_;
  int64_t position_ = 0;
};

enum class Phase { kTransferRate, kAccessTime };

struct Settings {
  std::string device;
  DeviceProperties properties;
  int blockSize = 128;
  int trTimeMs = 1000;
  int rounds = 5;
};

// One run of a phase: what it read and what it measured.
struct PhaseRun {
  bool completed = false;
  std::vector<LoggedRead> reads;
  std::vector<size_t> sampleEnds;  // the log's length at each sample's report
  double figure = 0;               // average KB/s, or average access time in ms
};

// Runs the phase on the device (nullptr: only plans its reads) on a worker
// thread, as the page does.
PhaseRun RunPhase(Phase phase, const Settings& settings, std::shared_ptr<DiskHandle> device) {
  auto log = std::make_shared<ReadLog>(settings.device, std::move(device), settings.properties);
  kvx::BenchmarkRequest request;
  request.disk.handle = log;
  request.disk.devicePath = settings.device;
  request.disk.bytesPerSector = settings.properties.logicalBlockSize;
  request.disk.sectorCount = settings.properties.sizeBytes / settings.properties.logicalBlockSize;
  request.mode = kvx::kModeRead;
  request.blockSize = settings.blockSize;
  request.sampleSeconds = settings.trTimeMs * 0.001;
  PhaseRun run;
  // Every sample's snapshot: the log's length when it was taken.
  size_t seen = 0;
  kvx::BenchmarkFeed feed(
      std::stop_token(),
      [&](const kvx::BenchmarkResult& r) {
        const size_t samples = r.transfer.samples.size() + r.access.samples.size();
        if (samples > seen) run.sampleEnds.push_back(log->reads.size());
        seen = samples;
      },
      std::chrono::steady_clock::duration::zero());
  kvx::BenchmarkResult result;
  kvx::RunError error;
  kvx::RunEnd end = kvx::RunEnd::kFailed;
  kvx::StartWorkerThread([&] {
    end = phase == Phase::kTransferRate ? kvx::MeasureTransferRate(request, feed, result, error)
                                        : kvx::MeasureAccessTime(request, feed, result, error);
  }).join();
  run.completed = end == kvx::RunEnd::kCompleted;
  run.reads = std::move(log->reads);
  // Average KB/s, or average access time in ms.
  run.figure = phase == Phase::kTransferRate ? result.transfer.averageBytesPerSecond / 1024
                                             : result.access.averageMicroseconds / 1000;
  return run;
}

// fio's total latency of each read in nanoseconds, replayed in order with
// the pattern named rw; empty when fio failed or read anything else.
std::vector<int64_t> FioLatencies(const std::string& device, const std::vector<LoggedRead>& reads,
                                  const char* rw) {
  char dirPattern[] = "/tmp/kvx-bench-XXXXXX";
  if (!mkdtemp(dirPattern)) return {};
  const std::string dir = dirPattern;
  const std::string iolog = dir + "/reads.iolog";
  {
    std::ofstream out(iolog);
    out << "fio version 2 iolog\n" << device << " add\n" << device << " open\n";
    for (const LoggedRead& read : reads)
      out << device << " read " << read.offset << " " << read.length << "\n";
    out << device << " close\n";
  }
  // The iolog gives every offset and length; without think times fio reads
  // back to back, as the engine does.
  const std::string command = std::string("fio --name=replay --readonly --direct=1") +
                              " --ioengine=psync --iodepth=1 --rw=" + rw +
                              " --replay_no_stall=1 --read_iolog=" + iolog +
                              " --write_lat_log=" + dir + "/fio --log_offset=1" +
                              " --output-format=terse >/dev/null";
  std::vector<int64_t> latencies;
  bool sameReads = std::system(command.c_str()) == 0;
  // One line per read: time (ms), latency (ns), direction, length, offset.
  std::ifstream log(dir + "/fio_lat.1.log");
  for (std::string line; sameReads && std::getline(log, line);) {
    long long ms = 0, ns = 0, offset = 0;
    int direction = 0;
    size_t length = 0;
    if (sscanf(line.c_str(), "%lld, %lld, %d, %zu, %lld", &ms, &ns, &direction, &length,
               &offset) != 5)
      continue;
    const size_t k = latencies.size();
    sameReads = k < reads.size() && reads[k] == LoggedRead{offset, length};
    latencies.push_back(ns);
  }
  std::filesystem::remove_all(dir);
  if (!sameReads || latencies.size() != reads.size()) return {};
  return latencies;
}

// fio's figure for the planned reads, timed over the same intervals as the
// phase: the mean of the samples' KB/s (each sample's blocks, without the
// positioning read before it), or the mean latency of the 800 accesses in
// ms. 0 when fio failed.
double FioFigure(Phase phase, const std::string& device, const PhaseRun& plan) {
  const bool transfer = phase == Phase::kTransferRate;
  const std::vector<int64_t> latency = FioLatencies(device, plan.reads, transfer ? "read" : "randread");
  if (latency.size() != plan.reads.size() || latency.size() < 2) return 0;
  // Read 0 is the untimed warm-up of sector 0.
  if (!transfer) {
    double ns = 0;
    for (size_t k = 1; k < latency.size(); ++k) ns += static_cast<double>(latency[k]);
    return ns / static_cast<double>(latency.size() - 1) * 1e-6;
  }
  double sum = 0;
  size_t first = 1;
  for (size_t end : plan.sampleEnds) {
    double bytes = 0, ns = 0;
    for (size_t k = first; k < end; ++k) {
      bytes += static_cast<double>(plan.reads[k].length);
      ns += static_cast<double>(latency[k]);
    }
    sum += bytes / 1024 / (ns * 1e-9);
    first = end + 1;
  }
  return sum / static_cast<double>(plan.sampleEnds.size());
}

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_transfer DEVICE [--block-size SECTORS] [--tr-time MS] [--rounds N]\n"
          "  the transfer-rate and access-time phases against fio over the same reads,\n"
          "  N rounds (default 5) in alternating order\n");
  return 2;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  if (argc < 2) return false;
  settings.device = argv[1];
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 == argc) return false;
    int* value = std::strcmp(argv[i], "--block-size") == 0 ? &settings.blockSize
                 : std::strcmp(argv[i], "--tr-time") == 0  ? &settings.trTimeMs
                 : std::strcmp(argv[i], "--rounds") == 0   ? &settings.rounds
                                                           : nullptr;
    if (!value) return false;
    *value = std::atoi(argv[i + 1]);
  }
  return settings.blockSize >= 1 && settings.trTimeMs >= 1 && settings.rounds >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) return Usage();

  int error = 0;
  std::shared_ptr<DiskHandle> opened = kvx::OpenBlockDevice(settings.device, false, &error);
  if (!opened || !opened->QueryProperties(settings.properties) ||
      settings.properties.logicalBlockSize == 0) {
    fprintf(stderr, "cannot open %s: %s\n", settings.device.c_str(), std::strerror(error));
    return 1;
  }
  const uint32_t sectorSize = settings.properties.logicalBlockSize;
  kvx::DriveRecord record;
  record.sectorCount = settings.properties.sizeBytes / sectorSize;
  record.bytesPerSector = sectorSize;
  if (const std::string refusal = kvx::BenchmarkRefusal(record, settings.blockSize);
      !refusal.empty()) {
    fprintf(stderr, "%s: %s\n", settings.device.c_str(), refusal.c_str());
    return 1;
  }

  const Phase phases[] = {Phase::kTransferRate, Phase::kAccessTime};
  // Both sides read what the engine plans on a device that moves no data.
  std::vector<PhaseRun> plans;
  for (Phase phase : phases) plans.push_back(RunPhase(phase, settings, nullptr));

  printf("device %s: %llu sectors of %u bytes, block %d sectors, TR Time %d ms\n",
         settings.device.c_str(), static_cast<unsigned long long>(record.sectorCount), sectorSize,
         settings.blockSize, settings.trTimeMs);
  printf("fio replays each phase's %zu and %zu reads: psync, iodepth 1, direct, %u-byte accesses\n",
         plans[0].reads.size(), plans[1].reads.size(), sectorSize);
  printf("round  order        transfer KB/s: korvex        fio  korvex/fio"
         "   access ms: korvex      fio  korvex/fio\n");
  std::vector<double> ratios[2];
  for (int round = 1; round <= settings.rounds; ++round) {
    const bool oursFirst = round % 2 == 1;
    printf("%5d  %-12s", round, oursFirst ? "korvex, fio" : "fio, korvex");
    for (int p = 0; p < 2; ++p) {
      double ours = 0, fio = 0;
      const std::function<bool()> runOurs = [&] {
        const PhaseRun run = RunPhase(phases[p], settings, opened);
        ours = run.figure;
        if (!run.completed) fprintf(stderr, "\nthe phase failed on %s\n", settings.device.c_str());
        // A sample cut short by the time limit would leave fio other reads.
        else if (run.reads != plans[p].reads)
          fprintf(stderr, "\nthe phase read other sectors than planned; a longer --tr-time?\n");
        return run.completed && run.reads == plans[p].reads;
      };
      const std::function<bool()> runFio = [&] {
        fio = FioFigure(phases[p], settings.device, plans[p]);
        if (fio <= 0) fprintf(stderr, "\nfio did not replay the %zu reads\n", plans[p].reads.size());
        return fio > 0;
      };
      if (!(oursFirst ? runOurs() && runFio() : runFio() && runOurs())) return 1;
      ratios[p].push_back(ours / fio);
      if (phases[p] == Phase::kTransferRate)
        printf("            %9.0f  %9.0f  %10.3f", ours, fio, ours / fio);
      else
        printf("   %16.4f  %7.4f  %10.3f\n", ours, fio, ours / fio);
    }
    fflush(stdout);
  }
  printf("korvex/fio over %d rounds   min  median     max\n", settings.rounds);
  const char* rows[][2] = {{"transfer rate", "above 1: korvex reads faster"},
                           {"access time", "above 1: korvex takes longer"}};
  for (int p = 0; p < 2; ++p) {
    const kvx::bench::Spread s = kvx::bench::SpreadOf(ratios[p]);
    printf("  %-20s %7.3f %7.3f %7.3f   (%s)\n", rows[p][0], s.min, s.median, s.max, rows[p][1]);
  }
  return 0;
}
