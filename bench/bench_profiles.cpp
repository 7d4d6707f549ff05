// kvx_bench_profiles: the queue-depth profiles' engine against fio with the
// same engine (io_uring), block size, depth, threads, direct flag, region
// and time, reading and writing a loop device over a scratch image, once
// in tmpfs and once in a file on the disk (the loop device then moving
// past the host's cache, --direct-io=on). Each round runs every profile
// with both tools, the order alternating from round to round; at the end
// each profile's median MB/s of both, and the median and spread of the
// rounds' ratios. Needs root (losetup) and fio.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/profile_engine.h"
#include "platform/linux_disk_handle.h"

namespace {

using kvx::bench::Output;
using kvx::bench::Quiet;
using kvx::bench::ScratchLoop;
using kvx::bench::SpreadOf;

struct Settings {
  std::string set = "default";
  int rounds = 5;
  double seconds = 2;
  uint64_t spanMiB = 512;
  std::string fileDir = "/var/tmp";  // the file-backed image's folder: on a disk
};

struct Figures {
  double bytesPerSecond = 0;
  double p50 = 0, p99 = 0;
};

// Our engine: one profile in one direction on the device.
Figures Ours(const std::string& device, const kvx::ProfileShape& shape, bool write, const Settings& s) {
  int error = 0;
  std::shared_ptr<kvx::DiskHandle> handle = kvx::OpenBlockDevice(device, true, &error);
  if (!handle) return {};
  kvx::ProfileRequest request;
  request.target = device;
  request.shapes = {&shape, 1};
  request.writes = write;
  request.spanBytes = s.spanMiB << 20;
  request.seconds = s.seconds;
  request.openQueue = [&](unsigned depth) { return handle->OpenQueue(depth); };
  kvx::RunFeed<kvx::ProfileResult> feed({}, {});
  const auto outcome = kvx::RunProfiles(request, feed);
  if (outcome.end != kvx::RunEnd::kCompleted || outcome.result.profiles.empty()) return {};
  const kvx::ProfileFigures& f = outcome.result.profiles.back();
  return {f.bytesPerSecond, f.latencyUs.p50, f.latencyUs.p99};
}

// fio with the same settings; its total latency (submission to completion) percentiles.
Figures Fio(const std::string& device, const kvx::ProfileShape& shape, bool write, const Settings& s) {
  const bool random = shape.pattern == kvx::ProfilePattern::kRandom;
  const uint64_t span = s.spanMiB << 20;
  // Sequential threads each take their share of the region, as ours do.
  const uint64_t size = random ? span : span / shape.threads;
  char runtime[32];
  snprintf(runtime, sizeof runtime, "%.3f", s.seconds);
  const std::string rw = std::string(random ? "rand" : "") + (write ? "write" : "read");
  std::string command = "fio --output-format=json --name=kvx --ioengine=io_uring --direct=1 --rw=" + rw +
                        " --bs=" + std::to_string(shape.blockBytes) + " --iodepth=" + std::to_string(shape.queueDepth) +
                        " --numjobs=" + std::to_string(shape.threads) + " --group_reporting --filename=" + device +
                        " --size=" + std::to_string(size) + " --time_based --runtime=" + runtime +
                        "s --lat_percentiles=1 --randrepeat=0";
  if (!random && shape.threads > 1) command += " --offset_increment=" + std::to_string(size);
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(Output(command + " 2>/dev/null")));
  const QJsonArray jobs = json.object().value(QStringLiteral("jobs")).toArray();
  if (jobs.isEmpty()) return {};
  const QJsonObject side = jobs.first().toObject().value(write ? QStringLiteral("write") : QStringLiteral("read")).toObject();
  const QJsonObject pct = side.value(QStringLiteral("lat_ns")).toObject().value(QStringLiteral("percentile")).toObject();
  return {side.value(QStringLiteral("bw_bytes")).toDouble(),
          pct.value(QStringLiteral("50.000000")).toDouble() / 1000,
          pct.value(QStringLiteral("99.000000")).toDouble() / 1000};
}

struct Row {
  const kvx::ProfileShape* shape;
  bool write;
  std::vector<double> ours, fio, ratio, oursP50, fioP50, oursP99, fioP99;
};

bool Measure(const std::string& label, const std::string& device, const Settings& s) {
  std::vector<Row> rows;
  for (const bool write : {false, true})
    for (const kvx::ProfileShape& shape : kvx::ProfileSet(s.set)) rows.push_back({&shape, write, {}, {}, {}, {}, {}, {}, {}});
  for (int round = 0; round < s.rounds; ++round) {
    fprintf(stderr, "%s: round %d of %d\n", label.c_str(), round + 1, s.rounds);
    for (Row& row : rows) {
      Figures ours, fio;
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0)) {
          ours = Ours(device, *row.shape, row.write, s);
        } else {
          fio = Fio(device, *row.shape, row.write, s);
        }
      }
      if (ours.bytesPerSecond <= 0 || fio.bytesPerSecond <= 0) {
        fprintf(stderr, "%s %s failed on %s\n", row.shape->name, row.write ? "write" : "read", device.c_str());
        return false;
      }
      row.ours.push_back(ours.bytesPerSecond / 1e6);
      row.fio.push_back(fio.bytesPerSecond / 1e6);
      row.ratio.push_back(ours.bytesPerSecond / fio.bytesPerSecond);
      row.oursP50.push_back(ours.p50);
      row.fioP50.push_back(fio.p50);
      row.oursP99.push_back(ours.p99);
      row.fioP99.push_back(fio.p99);
    }
  }
  printf("\n%s (%s), %llu MiB, %.1f s a profile, %d rounds; MB/s medians, ratio = korvex / fio of each round\n",
         label.c_str(), device.c_str(), static_cast<unsigned long long>(s.spanMiB), s.seconds, s.rounds);
  printf("%-14s %-5s %9s %9s %7s %13s   %8s %8s   %8s %8s\n", "profile", "op", "korvex", "fio", "ratio",
         "spread", "p50 kvx", "p50 fio", "p99 kvx", "p99 fio");
  for (const Row& r : rows) {
    const kvx::bench::Spread ratio = SpreadOf(r.ratio);
    printf("%-14s %-5s %9.1f %9.1f %7.3f %6.3f-%6.3f   %8.0f %8.0f   %8.0f %8.0f\n", r.shape->name,
           r.write ? "write" : "read", SpreadOf(r.ours).median, SpreadOf(r.fio).median, ratio.median, ratio.min,
           ratio.max, SpreadOf(r.oursP50).median, SpreadOf(r.fioP50).median, SpreadOf(r.oursP99).median,
           SpreadOf(r.fioP99).median);
  }
  fflush(stdout);
  return true;
}

// A scratch image of spanMiB in dir (filled, so reads find data), on a loop device.
bool MakeLoop(ScratchLoop& loop, const std::string& dir, const Settings& s, bool direct) {
  if (!loop.MakeDir(dir, "profiles")) return false;
  const std::string image = loop.dir() + "/disk.img";
  if (!Quiet("dd if=/dev/urandom of=" + image + " bs=1M count=" + std::to_string(s.spanMiB) + " conv=fsync"))
    return false;
  return direct ? loop.Attach(image, "--direct-io=on") : loop.Attach(image);
}

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_profiles [--set default|nvme] [--rounds N] [--seconds S] [--size MIB] [--file-dir DIR]\n"
          "  the profiles' engine against fio (io_uring, direct) on a loop device over an image in\n"
          "  /dev/shm and one in DIR (default /var/tmp), N rounds (default 5) of S seconds (default 2)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) return Usage();
    const std::string arg = argv[i];
    if (arg == "--set") {
      s.set = argv[i + 1];
    } else if (arg == "--rounds") {
      s.rounds = atoi(argv[i + 1]);
    } else if (arg == "--seconds") {
      s.seconds = atof(argv[i + 1]);
    } else if (arg == "--size") {
      s.spanMiB = strtoull(argv[i + 1], nullptr, 10);
    } else if (arg == "--file-dir") {
      s.fileDir = argv[i + 1];
    } else {
      return Usage();
    }
  }
  if (kvx::ProfileSet(s.set).empty() || s.rounds < 1 || !(s.seconds > 0) || s.spanMiB < 16) return Usage();
  if (geteuid() != 0 || !Quiet("fio --version")) {
    fprintf(stderr, "kvx_bench_profiles: needs root and fio\n");
    return 1;
  }
  printf("load average at the start: %s\n", Output("cut -d' ' -f1-3 /proc/loadavg").c_str());
  for (const bool inMemory : {true, false}) {
    ScratchLoop loop;
    const std::string dir = inMemory ? "/dev/shm" : s.fileDir;
    if (!MakeLoop(loop, dir, s, !inMemory)) {
      fprintf(stderr, "kvx_bench_profiles: no loop device over an image in %s\n", dir.c_str());
      return 1;
    }
    if (!Measure(inMemory ? "tmpfs-backed loop" : "file-backed loop", loop.device(), s)) return 1;
  }
  printf("load average at the end: %s\n", Output("cut -d' ' -f1-3 /proc/loadavg").c_str());
  return 0;
}
