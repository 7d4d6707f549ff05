// kvx_bench_scan: the error scan's read pass against badblocks (read-only,
// 64 KB blocks one at a time) and dd (64 KB direct reads) over the same
// loop device, on a scratch image this program fills and removes. Each
// round runs the three in turn, the order rotating from round to round so
// that none always follows the same one, and prints the throughputs and
// the scan's ratio to each reference and to the faster of the two. Reads
// only; needs root for the loop device.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  int rounds = 7;
};

// A scratch image of sizeMiB in /tmp filled with a pattern (so every read
// finds data, not a hole) on a loop device.
bool MakeLoop(ScratchLoop& loop, int sizeMiB) {
  if (!loop.MakeDir("/tmp", "scan")) return false;
  const std::string image = loop.dir() + "/disk.img";
  {
    std::ofstream out(image, std::ios::binary);
    std::string mib(1 << 20, '\0');
    for (size_t k = 0; k < mib.size(); ++k) mib[k] = static_cast<char>(k * 131 + 7);
    for (int k = 0; k < sizeMiB && out; ++k) out.write(mib.data(), static_cast<std::streamsize>(mib.size()));
    if (!out) return false;
  }
  // Written back before the first round, so no round shares the disk
  // with the write-back.
  return std::system(("sync " + image).c_str()) == 0 && loop.Attach(image);
}

// The scan's worker over the whole device, on its own thread as the page
// runs it; failed when it did not complete or found a damaged block.
Timing TimeScan(const kvx::DriveRecord& record) {
  kvx::DriveRecord disk = record;
  kvx::ErrorScanJob job;
  job.drive = &disk;
  job.blockCount = kvx::BlockPartition(disk.sectorCount).blockCount;
  job.state = kvx::kStateRunning;
  int blocks = 0;
  job.progress = [&](int code, int) { blocks += code >= 0 && job.state == kvx::kStateRunning; };
  int result = 0;
  double cpu = 0;
  const Clock::time_point start = Clock::now();
  kvx::StartWorkerThread([&] {
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    result = kvx::ErrorScanWorker(&job);
    getrusage(RUSAGE_THREAD, &after);
    cpu = CpuSeconds(after) - CpuSeconds(before);
  }).join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Timing timing;
  if (result == 1 && job.damagedCount == 0 && blocks == job.blockCount) timing = {seconds, cpu};
  return timing;
}

int Usage() {
  fprintf(stderr,
          "usage: kvx_bench_scan [--size MIB] [--rounds N]\n"
          "  the error scan against badblocks -b 65536 -c 1 and dd bs=64K iflag=direct\n"
          "  on a loop device over a scratch image of MIB (default 1024), N rounds (default 7);\n"
          "  1250 MiB gives blocks of whole 128-sector reads, other sizes a shorter last read\n"
          "  in every block\n");
  return 2;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) return false;
    int* value = std::strcmp(argv[i], "--size") == 0     ? &settings.sizeMiB
                 : std::strcmp(argv[i], "--rounds") == 0 ? &settings.rounds
                                                         : nullptr;
    if (!value) return false;
    *value = std::atoi(argv[i + 1]);
  }
  return settings.sizeMiB >= 1 && settings.rounds >= 1;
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
  if (!MakeLoop(loop, settings.sizeMiB)) {
    fprintf(stderr, "kvx_bench_scan: cannot make a %d MiB image on a loop device\n", settings.sizeMiB);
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

  printf("device %s over a %d MiB image: %d blocks of %llu sectors (last %llu), reads of %d sectors\n",
         loop.device().c_str(), settings.sizeMiB, layout.blockCount,
         static_cast<unsigned long long>(layout.blockSectors),
         static_cast<unsigned long long>(layout.blockSectors + layout.remainder), kvx::kChunkSectors);
  // The scan splits each block into 128-sector reads and the rest; the
  // references read 64 KB pieces straight through.
  uint64_t scanReads = 0;
  for (int32_t i = 0; i < layout.blockCount; ++i)
    scanReads += (kvx::BlockLength(layout, i) + kvx::kChunkSectors - 1) / kvx::kChunkSectors;
  printf("reads: the scan %llu, badblocks and dd %llu each\n",
         static_cast<unsigned long long>(scanReads),
         static_cast<unsigned long long>((properties.sizeBytes + 65535) / 65536));
  const std::vector<std::string> badblocks = {"badblocks", "-b", "65536", "-c", "1", loop.device()};
  const std::vector<std::string> dd = {"dd", "if=" + loop.device(), "of=/dev/null", "bs=64K",
                                       "iflag=direct"};
  // An untimed pass first brings the whole image into the page cache, so
  // that every timed run reads from memory alike.
  if (TimeProgram(dd, "/dev/null").seconds < 0) {
    fprintf(stderr, "dd cannot read %s\n", loop.device().c_str());
    return 1;
  }
  printf("MB/s, with the processor seconds in brackets\n");
  printf("round  first      scan            badblocks       dd              "
         "scan/badblocks  scan/dd  scan/faster\n");
  const char* names[] = {"scan", "badblocks", "dd"};
  std::vector<double> rates[3];
  std::vector<double> toBadblocks, toDd, toFaster, cpuToBadblocks, cpuToDd;
  for (int round = 1; round <= settings.rounds; ++round) {
    Timing runs[3];
    for (int k = 0; k < 3; ++k) {
      const int which = (round - 1 + k) % 3;
      if (which == 0) runs[0] = TimeScan(record);
      if (which == 1) runs[1] = TimeProgram(badblocks, badList);
      if (which == 2) runs[2] = TimeProgram(dd, "/dev/null");
      if (runs[which].seconds < 0) {
        fprintf(stderr, "\n%s failed on %s\n", names[which], loop.device().c_str());
        return 1;
      }
    }
    if (std::filesystem::file_size(badList) != 0) {
      fprintf(stderr, "\nbadblocks listed bad blocks on the scratch image\n");
      return 1;
    }
    const double scan = mib / runs[0].seconds, bad = mib / runs[1].seconds,
                 direct = mib / runs[2].seconds;
    rates[0].push_back(scan);
    rates[1].push_back(bad);
    rates[2].push_back(direct);
    toBadblocks.push_back(scan / bad);
    toDd.push_back(scan / direct);
    toFaster.push_back(scan / std::max(bad, direct));
    cpuToBadblocks.push_back(runs[0].cpu / runs[1].cpu);
    cpuToDd.push_back(runs[0].cpu / runs[2].cpu);
    printf("%5d  %-9s  %6.0f (%5.2f)  %6.0f (%5.2f)  %6.0f (%5.2f)  %14.3f  %7.3f  %11.3f\n", round,
           names[(round - 1) % 3], scan, runs[0].cpu, bad, runs[1].cpu, direct, runs[2].cpu,
           toBadblocks.back(), toDd.back(), toFaster.back());
    fflush(stdout);
  }
  // The faster reference of each round is the larger of two noisy figures,
  // so the scan is also held against the faster of the two medians.
  const double median[3] = {SpreadOf(rates[0]).median, SpreadOf(rates[1]).median,
                            SpreadOf(rates[2]).median};
  printf("median MB/s: scan %.0f, badblocks %.0f, dd %.0f; scan/faster median %.3f\n", median[0],
         median[1], median[2], median[0] / std::max(median[1], median[2]));
  // On a busy machine the least disturbed run of each shows what it can do.
  const double best[3] = {SpreadOf(rates[0]).max, SpreadOf(rates[1]).max, SpreadOf(rates[2]).max};
  printf("best MB/s:   scan %.0f, badblocks %.0f, dd %.0f; scan/faster best %.3f\n", best[0],
         best[1], best[2], best[0] / std::max(best[1], best[2]));
  printf("over %d rounds                         min  median     max\n", settings.rounds);
  const std::pair<const char*, const std::vector<double>*> rows[] = {
      {"throughput to badblocks", &toBadblocks},
      {"throughput to dd", &toDd},
      {"throughput to the faster", &toFaster},
      {"processor time to badblocks", &cpuToBadblocks},
      {"processor time to dd", &cpuToDd}};
  for (const auto& [name, ratios] : rows) {
    const kvx::bench::Spread s = SpreadOf(*ratios);
    printf("  scan %-28s %7.3f %7.3f %7.3f\n", name, s.min, s.median, s.max);
  }
  printf("  (throughput above 1: the scan reads faster; processor time below 1: it costs less)\n");
  return 0;
}
