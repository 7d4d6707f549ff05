// kvx_bench_erase: the erase's zero fill (one pass, 128-sector writes,
// flushed at the end) against dd if=/dev/zero bs=64K oflag=direct over the
// same loop device, on a scratch image this program makes and removes.
// Each round runs both, the order alternating from round to round, and
// prints their throughputs and the erase's ratio to dd. The image lies on
// tmpfs by default, where the pass's closing flush costs nothing, so that
// the two write loops are compared; needs root for the loop device. With
// --fast 1 the erase moves 1 MiB pieces four in flight and dd bs=4M.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stop_token>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/block_partition.h"
#include "jobs/erase_engine.h"
#include "jobs/erase_pattern.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"

namespace {

using kvx::bench::ScratchLoop;
using kvx::bench::SpreadOf;
using kvx::bench::TimeProgram;
using Clock = std::chrono::steady_clock;

struct Settings {
  int sizeMiB = 1024;
  int rounds = 6;
  std::string dir = "/dev/shm";
  int fast = 0;  // 1: the fast erase against dd bs=4M
};

// A scratch image of sizeMiB in parent, its space allocated up front so
// that no run pays for allocation, on a loop device.
bool MakeLoop(ScratchLoop& loop, const std::string& parent, int sizeMiB) {
  if (!loop.MakeDir(parent, "erase")) return false;
  const std::string image = loop.dir() + "/disk.img";
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool allocated = posix_fallocate(fd, 0, off_t{sizeMiB} << 20) == 0;
  close(fd);
  return allocated && loop.Attach(image);
}

// The zero fill over the whole device through its exclusive writing
// handle, on a worker thread as the page runs it; seconds from the open
// to the end of the pass, negative when it did not finish without an error.
double TimeErase(const kvx::DriveRecord& record, bool fast) {
  const Clock::time_point start = Clock::now();
  kvx::EraseRequest request;
  request.drive = record;
  request.drive.handle = kvx::OpenBlockDevice(record.devicePath, true);
  if (!request.drive.handle) return -1;
  request.method = kvx::kEraseZeroFill;
  request.fast = fast;
  kvx::RunOutcome<kvx::EraseResult> outcome;
  kvx::StartWorkerThread([&] {
    std::stop_source stop;
    kvx::RunFeed<kvx::EraseResult> feed(stop.get_token(), {});
    outcome = kvx::RunErase(request, feed);
  }).join();
  request.drive.handle.reset();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int32_t blocks = kvx::BlockPartition(record.sectorCount).blockCount;
  return outcome.end == kvx::RunEnd::kCompleted && outcome.result.blocksDone == blocks ? seconds
                                                                                        : -1;
}

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_erase [--size MIB] [--rounds N] [--dir DIR] [--fast 1]\n"
          "  the erase's zero fill against dd if=/dev/zero bs=64K oflag=direct on a loop\n"
          "  device over a scratch image of MIB (default 1024) in DIR (default /dev/shm),\n"
          "  N rounds (default 6); --fast 1: the fast erase against dd bs=4M oflag=direct\n");
  return 2;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) return false;
    if (std::strcmp(argv[i], "--dir") == 0) {
      settings.dir = argv[i + 1];
      continue;
    }
    int* value = std::strcmp(argv[i], "--size") == 0     ? &settings.sizeMiB
                 : std::strcmp(argv[i], "--rounds") == 0 ? &settings.rounds
                 : std::strcmp(argv[i], "--fast") == 0   ? &settings.fast
                                                         : nullptr;
    if (!value) return false;
    char* end = nullptr;
    const long number = std::strtol(argv[i + 1], &end, 10);
    if (*argv[i + 1] == '\0' || *end != '\0' || number < 1 || number > 1 << 20) return false;
    *value = static_cast<int>(number);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) return Usage();
  if (geteuid() != 0) {
    fprintf(stderr, "kvx_bench_erase: the loop device needs root\n");
    return 1;
  }
  ScratchLoop loop;
  if (!MakeLoop(loop, settings.dir, settings.sizeMiB)) {
    fprintf(stderr, "kvx_bench_erase: cannot make a %d MiB image in %s on a loop device\n",
            settings.sizeMiB, settings.dir.c_str());
    return 1;
  }
  int error = 0;
  kvx::DriveRecord record;
  record.devicePath = loop.device();
  const auto probe = kvx::OpenBlockDevice(loop.device(), false, &error);
  kvx::DeviceProperties properties;
  if (!probe || !probe->QueryProperties(properties) || properties.logicalBlockSize == 0) {
    fprintf(stderr, "kvx_bench_erase: cannot open %s: %s\n", loop.device().c_str(),
            std::strerror(error));
    return 1;
  }
  record.bytesPerSector = properties.logicalBlockSize;
  record.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  const kvx::BlockLayout layout = kvx::BlockPartition(record.sectorCount);
  const double mib = static_cast<double>(properties.sizeBytes) / (1 << 20);
  const int ddShift = settings.fast ? 22 : 16;
  const std::vector<std::string> dd = {"dd", "if=/dev/zero", "of=" + loop.device(),
                                       settings.fast ? "bs=4M" : "bs=64K", "oflag=direct",
                                       "count=" + std::to_string(properties.sizeBytes >> ddShift)};

  printf("device %s over a %d MiB image in %s: %d blocks of %llu sectors (last %llu), "
         "writes of %d sectors\n",
         loop.device().c_str(), settings.sizeMiB, settings.dir.c_str(), layout.blockCount,
         static_cast<unsigned long long>(layout.blockSectors),
         static_cast<unsigned long long>(layout.blockSectors + layout.remainder),
         kvx::kChunkSectors);
  // An untimed run of each first, so that no timed one is the first to
  // touch the image.
  if (TimeErase(record, settings.fast != 0) < 0 || TimeProgram(dd).seconds < 0) {
    fprintf(stderr, "kvx_bench_erase: the warm-up runs failed on %s\n", loop.device().c_str());
    return 1;
  }
  printf("MB/s\nround  first   erase     dd        erase/dd\n");
  std::vector<double> eraseRates, ddRates, ratios;
  for (int round = 1; round <= settings.rounds; ++round) {
    const bool eraseFirst = round % 2 == 1;
    double erase = 0, direct = 0;
    for (int k = 0; k < 2; ++k) {
      if ((k == 0) == eraseFirst)
        erase = TimeErase(record, settings.fast != 0);
      else
        direct = TimeProgram(dd).seconds;
    }
    if (erase < 0 || direct < 0) {
      fprintf(stderr, "\n%s failed on %s\n", erase < 0 ? "the erase" : "dd", loop.device().c_str());
      return 1;
    }
    eraseRates.push_back(mib / erase);
    ddRates.push_back(mib / direct);
    ratios.push_back(eraseRates.back() / ddRates.back());
    printf("%5d  %-6s  %8.0f  %8.0f  %8.3f\n", round, eraseFirst ? "erase" : "dd",
           eraseRates.back(), ddRates.back(), ratios.back());
    fflush(stdout);
  }
  const kvx::bench::Spread s = SpreadOf(ratios);
  printf("median MB/s: erase %.0f, dd %.0f; erase/dd over %d rounds: min %.3f, median %.3f, "
         "max %.3f\n",
         SpreadOf(eraseRates).median, SpreadOf(ddRates).median, settings.rounds, s.min, s.median,
         s.max);
  printf("  (above 1: the erase writes faster)\n");
  return 0;
}
