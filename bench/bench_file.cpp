// kvx_bench_file: the file benchmark's fifteen transfer sizes against fio
// on the same ext4 volume, which it makes on a loop device of its own over
// a scratch image: fio writes with direct=1 and sync=1 (O_DIRECT |
// O_DSYNC, as the engine opens its file) and reads with direct=1, one
// transfer at a time (psync), sequentially over a file of the same size,
// for the same time per size. fio's file is written whole before it is
// measured, as the engine prepares its own: reads of a file that was only
// allocated would find no data to move. fio's sync=1 opens O_SYNC, which
// also commits the timestamps of every write; its sync=dsync (the
// engine's O_DSYNC) is measured beside it. Each round runs both tools in
// turn, the order alternating from round to round; each size's median
// rate of both and the median and spread of the rounds' ratios are
// printed. --stress ARGS runs stress-ng ARGS beside every round, the
// machine loaded as a busy desktop is.
// Needs root (losetup, mkfs.ext4, mount), fio, and stress-ng for --stress.
#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/file_bench_engine.h"
#include "jobs/file_bench_report.h"
#include "platform/test_file.h"

namespace {

using kvx::kFileBenchSizes;
using kvx::bench::Output;
using kvx::bench::Quiet;
using kvx::bench::ScratchLoop;
using kvx::bench::SpreadOf;
using Rates = std::array<double, kFileBenchSizes>;

struct FioRates {
  Rates write{};       // sync=1
  Rates writeDsync{};  // sync=dsync
  Rates read{};
};

struct Options {
  int fileSizeIndex = 11;  // 64 MB, the page's default
  double seconds = 1.0;
  int rounds = 5;
  uint64_t imageMiB = 1024;
  std::string stress;  // stress-ng's arguments; empty: no load
  std::string dir = "/tmp";  // where the volume's image lies
};

// A scratch image of mib, its loop device and the ext4 volume mounted from
// it; false when any step failed.
bool MakeVolume(ScratchLoop& volume, uint64_t mib, const std::string& dir) {
  if (!volume.MakeDir(dir, "file")) return false;
  const std::string image = volume.dir() + "/volume.img";
  if (!Quiet("truncate -s " + std::to_string(mib) + "M " + image)) return false;
  // Direct I/O on the image keeps the host's cache from answering for the
  // volume where the image's filesystem allows it.
  if (!volume.Attach(image, "--direct-io=on") && !volume.Attach(image)) return false;
  return Quiet("mkfs.ext4 -q -F -m 0 " + volume.device()) && volume.Mount();
}

// Our engine over every size: write and read KB/s.
bool Ours(const Options& options, const std::string& folder, Rates& write, Rates& read) {
  kvx::LinuxTestFolder files;
  kvx::FileBenchRequest request;
  request.folder = folder;
  request.fileSizeBytes = kvx::FileBenchFileBytes(options.fileSizeIndex);
  request.minimumSeconds = options.seconds;
  request.files = &files;
  kvx::RunFeed<kvx::FileBenchResult> feed({}, {});
  const auto outcome = kvx::RunFileBench(request, feed);
  if (outcome.end != kvx::RunEnd::kCompleted) return false;
  for (int k = 0; k < kFileBenchSizes; ++k) {
    write[k] = outcome.result.sizes[k].writeBytesPerSecond / 1024;
    read[k] = outcome.result.sizes[k].readBytesPerSecond / 1024;
  }
  return true;
}

// fio's file for size k: the run's size, or the transfer where that is
// larger (fio refuses a block beyond its file; the engine's file grows to
// it and moves one block a round at its start).
int64_t FioFileBytes(const Options& options, int k) {
  return std::max(kvx::FileBenchFileBytes(options.fileSizeIndex), kvx::FileBenchTransferBytes(k));
}

// Writes fio's file whole, untimed.
bool FioLayout(const std::string& folder, int64_t size) {
  return Quiet("rm -f " + folder + "/fio.dat") &&
         Quiet("fio --name=layout --ioengine=psync --direct=1 --rw=write --bs=1M --fallocate=none"
             " --filename=" + folder + "/fio.dat --size=" + std::to_string(size));
}

// fio's KB/s for one size and direction (sync "1" or "dsync" for a write,
// "" for a read); 0 when it failed.
double Fio(const Options& options, const std::string& folder, int k, const std::string& sync) {
  const bool write = !sync.empty();
  const int64_t length = kvx::FileBenchTransferBytes(k);
  char runtime[32];
  snprintf(runtime, sizeof runtime, "%.3f", options.seconds);
  const std::string command = "fio --output-format=json --name=kvx --ioengine=psync --iodepth=1 --direct=1"
                              " --fallocate=none" +
                              (write ? " --rw=write --sync=" + sync : std::string(" --rw=read")) +
                              " --filename=" + folder + "/fio.dat --size=" + std::to_string(FioFileBytes(options, k)) +
                              " --bs=" + std::to_string(length) + " --time_based --runtime=" + runtime +
                              "s --invalidate=1 2>/dev/null";
  const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(Output(command)));
  const QJsonArray jobs = json.object().value(QStringLiteral("jobs")).toArray();
  if (jobs.isEmpty()) return 0;
  const QJsonObject side = jobs.first().toObject().value(write ? QStringLiteral("write") : QStringLiteral("read")).toObject();
  return side.value(QStringLiteral("bw_bytes")).toDouble() / 1024;
}

bool FioAll(const Options& options, const std::string& folder, FioRates& rates) {
  int64_t laidOut = 0;
  for (int k = 0; k < kFileBenchSizes; ++k) {
    if (FioFileBytes(options, k) != laidOut) {
      laidOut = FioFileBytes(options, k);
      if (!FioLayout(folder, laidOut)) return false;
    }
    rates.write[k] = Fio(options, folder, k, "1");
    rates.writeDsync[k] = Fio(options, folder, k, "dsync");
    rates.read[k] = Fio(options, folder, k, "");
    if (rates.write[k] <= 0 || rates.writeDsync[k] <= 0 || rates.read[k] <= 0) return false;
  }
  Quiet("rm -f " + folder + "/fio.dat");
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return false;
    if (arg == "--file-size-index") {
      options.fileSizeIndex = atoi(value);
    } else if (arg == "--seconds") {
      options.seconds = atof(value);
    } else if (arg == "--rounds") {
      options.rounds = atoi(value);
    } else if (arg == "--image-mib") {
      options.imageMiB = strtoull(value, nullptr, 10);
    } else if (arg == "--dir") {
      options.dir = value;
    } else if (arg == "--stress") {
      options.stress = value;
    } else {
      return false;
    }
    ++i;
  }
  const int64_t fileBytes = kvx::FileBenchFileBytes(std::clamp(options.fileSizeIndex, 0, 14));
  return options.fileSizeIndex >= 0 && options.fileSizeIndex < kvx::kFileSizeChoices && options.seconds > 0 &&
         options.rounds > 0 && options.imageMiB * 1024 * 1024 > static_cast<uint64_t>(2 * kvx::FileBenchSpaceNeeded(fileBytes));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    fprintf(stderr,
            "usage: kvx_bench_file [--file-size-index 0..14] [--seconds S] [--rounds N] [--image-mib M]\n"
            "                      [--stress \"STRESS-NG ARGS\"] [--dir DIR]\n"
            "  the file benchmark against fio on an ext4 loop volume it makes (root), N rounds\n"
            "  (default 5), stress-ng running beside them with --stress (\"--cpu 15 --io 2\");\n"
            "  the volume's image in DIR (default /tmp; /dev/shm keeps the host's disk out)\n");
    return 2;
  }
  if (geteuid() != 0) {
    fprintf(stderr, "kvx_bench_file: needs root for losetup, mkfs.ext4 and mount\n");
    return 1;
  }
  if (!Quiet("fio --version")) {
    fprintf(stderr, "kvx_bench_file: fio is not installed\n");
    return 1;
  }
  ScratchLoop volume;
  if (!MakeVolume(volume, options.imageMiB, options.dir)) {
    fprintf(stderr, "kvx_bench_file: could not make an ext4 volume on a loop device\n");
    return 1;
  }
  printf("ext4 on %s (%llu MiB image), test file %s, %.2f s per size and direction, %d rounds\n",
         volume.device().c_str(), static_cast<unsigned long long>(options.imageMiB),
         kvx::FileSizeItemText(options.fileSizeIndex).c_str(), options.seconds, options.rounds);
  printf("fio: psync, iodepth 1, direct=1; writes sync=1; sequential over a file of the same size\n");

  // The load, for the whole of the rounds.
  pid_t load = 0;
  if (!options.stress.empty()) {
    load = fork();
    if (load == 0) {
      execl("/bin/sh", "sh", "-c", ("exec stress-ng " + options.stress + " >/dev/null 2>&1").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    sleep(2);
  }
  printf("load: %s; load average now %s\n", options.stress.empty() ? "none of ours" : ("stress-ng " + options.stress).c_str(),
         Output("cut -d' ' -f1-3 /proc/loadavg").c_str());

  // Per size: the rates of each round, and the rounds' ratios against fio.
  std::array<std::vector<double>, kFileBenchSizes> oursWrite, oursRead, fioWrite, fioDsync, fioRead, writeRatio, readRatio;
  bool ok = true;
  for (int round = 0; round < options.rounds && ok; ++round) {
    Rates ow, orr;
    FioRates f;
    const bool oursFirst = round % 2 == 0;
    for (int turn = 0; turn < 2 && ok; ++turn) {
      ok = (turn == 0) == oursFirst ? Ours(options, volume.point(), ow, orr)
                                    : FioAll(options, volume.point(), f);
    }
    if (!ok) {
      fprintf(stderr, "kvx_bench_file: round %d failed (%s)\n", round + 1, strerror(errno));
      break;
    }
    for (int k = 0; k < kFileBenchSizes; ++k) {
      oursWrite[k].push_back(ow[k]);
      oursRead[k].push_back(orr[k]);
      fioWrite[k].push_back(f.write[k]);
      fioDsync[k].push_back(f.writeDsync[k]);
      fioRead[k].push_back(f.read[k]);
      writeRatio[k].push_back(ow[k] / f.writeDsync[k]);
      readRatio[k].push_back(orr[k] / f.read[k]);
    }
    fprintf(stderr, "round %d of %d done\n", round + 1, options.rounds);
  }
  if (load > 0) {
    kill(load, SIGTERM);
    waitpid(load, nullptr, 0);
  }
  if (!ok) return 1;

  printf("\nKB/s, median of the rounds; ratio = korvex / fio, median of the rounds' ratios, and their spread (lowest-highest)\n");
  printf("%8s  %10s %10s %10s %6s %13s   %10s %10s %6s %13s\n", "block", "write kvx", "fio sync=1",
         "fio dsync", "ratio", "spread", "read kvx", "read fio", "ratio", "spread");
  for (int k = 0; k < kFileBenchSizes; ++k) {
    const std::string size = k == 0 ? "0.5 KB" : std::to_string(kvx::FileBenchTransferBytes(k) / 1024) + " KB";
    const kvx::bench::Spread w = SpreadOf(writeRatio[k]), r = SpreadOf(readRatio[k]);
    printf("%8s  %10.0f %10.0f %10.0f %6.2f %6.2f-%6.2f   %10.0f %10.0f %6.2f %6.2f-%6.2f\n", size.c_str(),
           SpreadOf(oursWrite[k]).median, SpreadOf(fioWrite[k]).median, SpreadOf(fioDsync[k]).median, w.median,
           w.min, w.max, SpreadOf(oursRead[k]).median, SpreadOf(fioRead[k]).median, r.median, r.min, r.max);
  }
  return 0;
}
