// kvx_bench_transfer: the transfer-rate phase on a device, then fio reading
// the same blocks (same block size, queue depth 1, O_DIRECT, same offsets,
// in the same order), and the ratio of the two averages. Reads only.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/benchmark_engine.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"

namespace {

using kvx::DiskHandle;

struct LoggedRead {
  int64_t offset;
  size_t length;
};

// Passes reads to the device and logs where each began; refuses writes.
class ReadLog : public DiskHandle {
 public:
  explicit ReadLog(std::shared_ptr<DiskHandle> device) : device_(std::move(device)) {
    reads.reserve(1 << 20);
  }

  std::vector<LoggedRead> reads;

  const std::string& Path() const override { return device_->Path(); }
  int64_t Seek(int64_t offset) override { return position_ = device_->Seek(offset); }
  int64_t Read(void* buffer, size_t length) override {
    reads.push_back({position_, length});
    const int64_t moved = device_->Read(buffer, length);
    if (moved > 0) position_ += moved;
    return moved;
  }
  int64_t Write(const void*, size_t) override {
    errno = EPERM;
    return -1;
  }
  bool AcceptsScsiCommands() override { return false; }
  bool ScsiCommand(kvx::ScsiRequest&) override { return false; }
  bool QueryProperties(kvx::DeviceProperties& out) override {
    return device_->QueryProperties(out);
  }
  int LastError() const override { return device_->LastError(); }

 private:
  std::shared_ptr<DiskHandle> device_;
  int64_t position_ = 0;
};

// The reads of one sample: log indices [first, end), all of whole blocks.
struct SampleRun {
  size_t first;
  size_t end;
};

// Replays every read of the phase with fio in one job (warm-up and
// positioning reads included, so the head moves as it did for us) and
// times each sample's blocks from fio's per-read latency log: the same
// intervals the phase timed. Per-sample rates in KB/s; empty on failure.
std::vector<double> FioRates(const std::string& device, const std::vector<LoggedRead>& reads,
                             const std::vector<SampleRun>& runs) {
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
  const std::string command =
      "fio --name=replay --readonly --direct=1 --ioengine=psync"
      " --iodepth=1 --replay_no_stall=1 --read_iolog=" +
      iolog + " --write_lat_log=" + dir +
      "/fio --log_offset=1"
      " --output-format=terse >/dev/null";
  std::vector<int64_t> latencyNs;
  if (std::system(command.c_str()) == 0) {
    // One line per read: time (ms), latency (ns), direction, length, offset.
    std::ifstream log(dir + "/fio_lat.1.log");
    for (std::string line; std::getline(log, line);) {
      long long ms = 0, ns = 0;
      if (std::sscanf(line.c_str(), "%lld, %lld", &ms, &ns) == 2) latencyNs.push_back(ns);
    }
  }
  std::filesystem::remove_all(dir);

  std::vector<double> rates;
  if (latencyNs.size() != reads.size()) return rates;
  for (const SampleRun& run : runs) {
    int64_t bytes = 0, ns = 0;
    for (size_t k = run.first; k < run.end; ++k) {
      bytes += static_cast<int64_t>(reads[k].length);
      ns += latencyNs[k];
    }
    rates.push_back(static_cast<double>(bytes) / 1024 / (static_cast<double>(ns) * 1e-9));
  }
  return rates;
}

// Both averages of one round, KB/s.
struct Round {
  double ours = 0;
  double fio = 0;
};

// One transfer-rate phase on the device, then fio over the same reads.
bool RunRound(const std::string& device, std::shared_ptr<DiskHandle> opened,
              const kvx::DeviceProperties& properties, int blockSize, int trTimeMs, Round& round) {
  auto log = std::make_shared<ReadLog>(std::move(opened));
  kvx::BenchmarkContext context;
  context.disk.handle = log;
  context.disk.devicePath = device;
  context.disk.bytesPerSector = properties.logicalBlockSize;
  context.disk.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  context.mode = kvx::kModeRead;
  context.blockSize = blockSize;
  context.testTime = trTimeMs * 0.001;
  // The log's length at each sample message closes that sample's reads.
  std::vector<size_t> sampleEnds;
  context.progress = [&](int, int) {
    if (context.state == kvx::kStateRunning) sampleEnds.push_back(log->reads.size());
  };
  int result = 0;
  kvx::StartWorkerThread([&] { result = kvx::TransferRateWorker(&context); }).join();
  if (result != 1) {
    fprintf(stderr, "the transfer-rate phase failed (state %d)\n", context.state.load());
    return false;
  }

  // Each sample's blocks follow its warm-up or positioning read.
  std::vector<SampleRun> runs;
  size_t first = 1;
  for (size_t end : sampleEnds) {
    runs.push_back({first, end});
    first = end + 1;
  }
  const std::vector<double> fio = FioRates(device, log->reads, runs);
  if (fio.size() != runs.size()) {
    fprintf(stderr, "fio did not replay the %zu reads\n", log->reads.size());
    return false;
  }
  double fioSum = 0;
  for (double rate : fio) fioSum += rate;
  round.ours = kvx::AverageTransferRate(context);
  round.fio = fioSum / static_cast<double>(fio.size());
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_transfer DEVICE [--block-size SECTORS] [--tr-time MS] [--rounds N]\n"
          "  runs the transfer-rate phase (reading) and fio over the same blocks, N times\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string device = argv[1];
  int blockSize = 128;
  int trTimeMs = 1000;
  int rounds = 5;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 == argc) return Usage();
    if (std::strcmp(argv[i], "--block-size") == 0)
      blockSize = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--tr-time") == 0)
      trTimeMs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--rounds") == 0)
      rounds = std::atoi(argv[i + 1]);
    else
      return Usage();
  }
  if (blockSize < 1 || trTimeMs < 1 || rounds < 1) return Usage();

  int error = 0;
  std::shared_ptr<DiskHandle> opened = kvx::OpenBlockDevice(device, false, &error);
  kvx::DeviceProperties properties;
  if (!opened || !opened->QueryProperties(properties) || properties.logicalBlockSize == 0) {
    fprintf(stderr, "cannot open %s: %s\n", device.c_str(), std::strerror(error));
    return 1;
  }

  printf("device %s: %llu sectors of %u bytes, block %d sectors, TR Time %d ms\n", device.c_str(),
         static_cast<unsigned long long>(properties.sizeBytes / properties.logicalBlockSize),
         properties.logicalBlockSize, blockSize, trTimeMs);
  printf("transfer rate, average of %d samples, KB/s:\n", kvx::kRateSamples);
  printf("  round     korvex        fio  korvex/fio\n");
  std::vector<double> ours, fio, ratios;
  for (int r = 1; r <= rounds; ++r) {
    Round round;
    if (!RunRound(device, opened, properties, blockSize, trTimeMs, round)) return 1;
    printf("  %5d  %9.0f  %9.0f   %.3f\n", r, round.ours, round.fio, round.ours / round.fio);
    ours.push_back(round.ours);
    fio.push_back(round.fio);
    ratios.push_back(round.ours / round.fio);
  }
  printf("  median %9.0f  %9.0f   %.3f\n", Median(ours), Median(fio), Median(ratios));
  return 0;
}
