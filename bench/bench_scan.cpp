// kvx_bench_scan: the unattended error scan of both programs (korvex scan
// and the window's /FUNCTION:ERRORSCAN /START /QUIT with no display) and
// the scan's engine alone, against badblocks (read-only, 64 KB blocks one
// at a time) and dd (64 KB direct reads) over the same loop device, on a
// scratch image in tmpfs that this program fills and removes. Each round
// runs them all in turn, the order rotating from round to round so that
// none always follows the same one; at the end each one's median and
// spread, and its median against the faster reference's; beside them the
// fast scan and dd bs=4M iflag=direct, which it is held against. Reads only;
// needs root for the loop device.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/block_partition.h"
#include "jobs/error_scan_engine.h"
#include "jobs/worker_thread.h"
#include "platform/linux_disk_handle.h"

namespace {

using kvx::bench::CpuSeconds;
using kvx::bench::ScratchLoop;
using kvx::bench::SpreadOf;
using kvx::bench::TimeProgram;
using kvx::bench::Timing;
using Clock = std::chrono::steady_clock;

struct Settings {
  int sizeMiB = 1024;
  int rounds = 5;
  std::string dir = "/dev/shm";  // tmpfs: the loop device reads memory
};

// A scratch image of sizeMiB filled with a pattern (so every read finds
// data, not a hole) on a loop device.
bool MakeLoop(ScratchLoop& loop, const Settings& settings) {
  if (!loop.MakeDir(settings.dir, "scan")) return false;
  const std::string image = loop.dir() + "/disk.img";
  {
    std::ofstream out(image, std::ios::binary);
    std::string mib(1 << 20, '\0');
    for (size_t k = 0; k < mib.size(); ++k) mib[k] = static_cast<char>(k * 131 + 7);
    for (int k = 0; k < settings.sizeMiB && out; ++k)
      out.write(mib.data(), static_cast<std::streamsize>(mib.size()));
    if (!out) return false;
  }
  return std::system(("sync " + image).c_str()) == 0 && loop.Attach(image);
}

// The scan's engine over the whole device, on its own thread as the page
// runs it; failed when it did not complete or found a damaged block.
Timing TimeEngine(const kvx::DriveRecord& disk) {
  bool clean = false;
  double cpu = 0;
  const Clock::time_point start = Clock::now();
  kvx::StartWorkerThread([&] {
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    kvx::RunFeed<kvx::ScanResult> feed(std::stop_token{}, [](kvx::ScanResult) {});
    const auto outcome = kvx::RunErrorScan({&disk, false}, feed);
    getrusage(RUSAGE_THREAD, &after);
    cpu = CpuSeconds(after) - CpuSeconds(before);
    clean = outcome.end == kvx::RunEnd::kCompleted && outcome.result.blocksDamaged == 0 &&
            outcome.result.blocksDone == outcome.result.blocksTotal();
  }).join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return clean ? Timing{seconds, cpu} : Timing{};
}

struct Tool {
  const char* name;
  std::function<Timing()> run;
  bool reference;
  std::vector<double> rates;
  std::vector<double> cpu;
};

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_scan [--size MIB] [--rounds N] [--dir DIR]\n"
          "  korvex scan, korvexpro /FUNCTION:ERRORSCAN and the scan's engine against\n"
          "  badblocks -b 65536 -c 1 and dd bs=64K iflag=direct on a loop device over a\n"
          "  scratch image of MIB (default 1024) in DIR (default /dev/shm), N rounds (default 5)\n");
  return 2;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) return false;
    if (std::strcmp(argv[i], "--size") == 0) {
      settings.sizeMiB = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--rounds") == 0) {
      settings.rounds = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--dir") == 0) {
      settings.dir = argv[i + 1];
    } else {
      return false;
    }
  }
  return settings.sizeMiB >= 1 && settings.rounds >= 1;
}

void PrintSummary(const std::vector<Tool>& tools) {
  double faster = 0;
  const char* fasterName = "";
  for (const Tool& t : tools) {
    const double median = SpreadOf(t.rates).median;
    if (t.reference && median > faster) {
      faster = median;
      fasterName = t.name;
    }
  }
  printf("\nMB/s over the rounds              median     min     max  spread  cpu s  to %s\n", fasterName);
  for (const Tool& t : tools) {
    const kvx::bench::Spread s = SpreadOf(t.rates);
    printf("  %-30s %7.0f %7.0f %7.0f  %5.1f%%  %5.2f  %6.3f\n", t.name, s.median, s.min, s.max,
           100.0 * (s.max - s.min) / s.median, SpreadOf(t.cpu).median, s.median / faster);
  }
  printf("  (spread: max - min over the median; the last column is the median against the\n"
         "   faster reference's median; the goal for both programs is 0.95 or more)\n");
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) return Usage();
  if (geteuid() != 0) {
    fprintf(stderr, "kvx_bench_scan: the loop device needs root\n");
    return 1;
  }
  ScratchLoop loop;
  if (!MakeLoop(loop, settings)) {
    fprintf(stderr, "kvx_bench_scan: cannot make a %d MiB image on a loop device in %s\n",
            settings.sizeMiB, settings.dir.c_str());
    return 1;
  }
  int error = 0;
  kvx::DriveRecord record;
  record.handle = kvx::OpenBlockDevice(loop.device(), false, &error);
  kvx::DeviceProperties properties;
  if (!record.handle || !record.handle->QueryProperties(properties) || properties.logicalBlockSize == 0) {
    fprintf(stderr, "cannot open %s: %s\n", loop.device().c_str(), std::strerror(error));
    return 1;
  }
  record.devicePath = loop.device();
  record.bytesPerSector = properties.logicalBlockSize;
  record.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  const kvx::BlockLayout layout = kvx::BlockPartition(record.sectorCount);
  const double mib = static_cast<double>(properties.sizeBytes) / (1 << 20);
  const std::string badList = loop.dir() + "/badblocks.txt";
  // The window's unattended run: no display, its settings and both
  // programs' history in the scratch folder.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  setenv("XDG_CONFIG_HOME", (loop.dir() + "/config").c_str(), 1);
  setenv("KORVEX_STATE_DIR", (loop.dir() + "/state").c_str(), 1);

  printf("device %s over a %d MiB image in %s: %d blocks of %llu sectors (last %llu), reads of %d sectors\n",
         loop.device().c_str(), settings.sizeMiB, settings.dir.c_str(), layout.blockCount,
         static_cast<unsigned long long>(layout.blockSectors),
         static_cast<unsigned long long>(layout.blockSectors + layout.remainder), kvx::kChunkSectors);
  const std::vector<std::string> korvex = {KVX_KORVEX, "scan", "--device", loop.device(), "--quiet"};
  const std::vector<std::string> korvexpro = {KVX_KORVEXPRO, "--device", loop.device(),
                                              "/FUNCTION:ERRORSCAN", "/START", "/QUIT"};
  const std::vector<std::string> badblocks = {"badblocks", "-b", "65536", "-c", "1", loop.device()};
  const std::vector<std::string> dd = {"dd", "if=" + loop.device(), "of=/dev/null", "bs=64K",
                                       "iflag=direct"};
  const std::vector<std::string> korvexFast = {KVX_KORVEX, "scan", "--device", loop.device(), "--fast",
                                               "--quiet"};
  const std::vector<std::string> dd4M = {"dd", "if=" + loop.device(), "of=/dev/null", "bs=4M",
                                         "iflag=direct"};
  std::vector<Tool> tools = {
      {"korvex scan", [&] { return TimeProgram(korvex, "/dev/null"); }, false, {}, {}},
      {"korvexpro /FUNCTION:ERRORSCAN", [&] { return TimeProgram(korvexpro, "/dev/null"); }, false, {}, {}},
      {"engine alone", [&] { return TimeEngine(record); }, false, {}, {}},
      {"badblocks", [&] { return TimeProgram(badblocks, badList); }, true, {}, {}},
      {"dd", [&] { return TimeProgram(dd, "/dev/null"); }, true, {}, {}},
      // The fast scan (1 MiB pieces, four in flight) against dd's large reads.
      {"korvex scan --fast", [&] { return TimeProgram(korvexFast, "/dev/null"); }, false, {}, {}},
      {"dd bs=4M", [&] { return TimeProgram(dd4M, "/dev/null"); }, false, {}, {}},
  };
  // An untimed run of each first: the programs' libraries and fonts are loaded.
  for (Tool& t : tools) {
    if (t.run().seconds < 0) {
      fprintf(stderr, "%s failed on %s\n", t.name, loop.device().c_str());
      return 1;
    }
  }
  printf("MB/s by round (processor seconds in brackets)\n");
  const size_t n = tools.size();
  for (int round = 1; round <= settings.rounds; ++round) {
    printf("round %d:", round);
    for (size_t k = 0; k < n; ++k) {
      Tool& t = tools[(static_cast<size_t>(round - 1) + k) % n];
      const Timing timing = t.run();
      if (timing.seconds < 0) {
        fprintf(stderr, "\n%s failed on %s\n", t.name, loop.device().c_str());
        return 1;
      }
      t.rates.push_back(mib / timing.seconds);
      t.cpu.push_back(timing.cpu);
      printf("  %s %.0f (%.2f)", t.name, t.rates.back(), timing.cpu);
      fflush(stdout);
    }
    printf("\n");
    if (std::filesystem::file_size(badList) != 0) {
      fprintf(stderr, "badblocks listed bad blocks on the scratch image\n");
      return 1;
    }
  }
  PrintSummary(tools);
  // The fast scan against dd bs=4M, round by round (the two last tools).
  std::vector<double> fastRatios;
  for (size_t r = 0; r < tools[n - 2].rates.size(); ++r)
    fastRatios.push_back(tools[n - 2].rates[r] / tools[n - 1].rates[r]);
  const kvx::bench::Spread fast = SpreadOf(fastRatios);
  printf("  korvex scan --fast / dd bs=4M iflag=direct by round: median %.3f, min %.3f, max %.3f\n",
         fast.median, fast.min, fast.max);
  return 0;
}
