// kvx_bench_monitor: the Disk Monitor against iostat and its own cost.
// 1. On a scratch loop device, a dd load of known size (writes, then reads,
//    direct I/O) runs while the monitor's engine samples the device once a
//    second and `iostat -d -x -y -k 1` watches it over the same seconds; the
//    totals and average rates of both are printed with their ratios.
// 2. The program itself runs on that device with the Disk Monitor tab on
//    Qt's minimal platform: not started, then started by /START on the
//    device and on all disks (its one-second timer, the readings and the
//    chart drawing); its CPU time over 60 s is printed as a share of one core.
// Run as root (losetup).
#include <stdio.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/disk_monitor.h"
#include "platform/disk_stats.h"

namespace {

using kvx::bench::Output;

constexpr int kChunks = 12;
constexpr int kChunkMiB = 32;
constexpr int kSeconds = 14;  // load in seconds 2 to ~11, idle edges either side
constexpr int kCostSeconds = 60;

int Run(const std::string& command) { return system(command.c_str()); }

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Totals {
  double readKiB = 0;
  double writeKiB = 0;
  double reads = 0;
  double writes = 0;
};

// Sums iostat's per-second lines of the device (extended statistics: r/s,
// rkB/s, w/s, wkB/s by their column names).
Totals ParseIostat(const std::string& text, const std::string& device) {
  Totals totals;
  std::istringstream lines(text);
  std::vector<std::string> header;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (words[0] == "Device") header = words;
    if (words[0] != device || words.size() != header.size()) continue;
    for (size_t i = 1; i < words.size(); ++i) {
      const double value = atof(words[i].c_str());
      if (header[i] == "rkB/s") totals.readKiB += value;
      if (header[i] == "wkB/s") totals.writeKiB += value;
      if (header[i] == "r/s") totals.reads += value;
      if (header[i] == "w/s") totals.writes += value;
    }
  }
  return totals;
}

double Ratio(double a, double b) { return b > 0 ? a / b : NAN; }

int CompareWithIostat(const std::string& device, const std::string& name) {
  printf("device %s (%s), load: %d x %d MiB written, then read, direct I/O\n\n", device.c_str(),
         name.c_str(), kChunks, kChunkMiB);

  const std::string chunks = "$(seq 0 " + std::to_string(kChunks - 1) + ")";
  const std::string size = " bs=1M count=" + std::to_string(kChunkMiB);
  const std::string load =
      "sleep 1.5; for i in " + chunks + "; do dd if=/dev/zero of=" + device + size + " seek=$((i*" +
      std::to_string(kChunkMiB) + ")) oflag=direct conv=notrunc status=none; sleep 0.2; done; " +
      "for i in " + chunks + "; do dd if=" + device + " of=/dev/null" + size + " skip=$((i*" +
      std::to_string(kChunkMiB) + ")) iflag=direct status=none; sleep 0.2; done";

  kvx::DiskMonitor monitor;
  auto iostat = std::async(std::launch::async, [&] {
    return Output("LC_ALL=C iostat -d -x -y -k " + device.substr(5) + " 1 " +
                  std::to_string(kSeconds));
  });
  monitor.Reset(name, false, NowNs());
  auto dd = std::async(std::launch::async, [&] { return Run(load); });
  Totals ours;
  auto next = std::chrono::steady_clock::now();
  printf("%4s %12s %12s %8s %8s\n", "s", "read KiB/s", "write KiB/s", "r/s", "w/s");
  for (int s = 1; s <= kSeconds; ++s) {
    next += std::chrono::seconds(1);
    std::this_thread::sleep_until(next);
    if (monitor.Tick(NowNs()) != kvx::SampleResult::kSample) continue;
    const kvx::IoRates& r = monitor.result().samples.back().total;
    printf("%4d %12.0f %12.0f %8lld %8lld\n", s, r.readBytes / 1024.0, r.writeBytes / 1024.0,
           static_cast<long long>(r.reads), static_cast<long long>(r.writes));
    ours.readKiB += r.readBytes / 1024.0;
    ours.writeKiB += r.writeBytes / 1024.0;
    ours.reads += static_cast<double>(r.reads);
    ours.writes += static_cast<double>(r.writes);
  }
  const int ddStatus = dd.get();
  const Totals theirs = ParseIostat(iostat.get(), device.substr(5));
  if (ddStatus != 0) {
    fprintf(stderr, "dd failed\n");
    return 1;
  }

  const double expectedKiB = kChunks * kChunkMiB * 1024.0;
  printf("\nsums over %d seconds   %14s %14s %10s %10s\n", kSeconds, "monitor", "iostat",
         "ratio", "dd moved");
  printf("read KiB               %14.0f %14.0f %10.4f %10.0f\n", ours.readKiB, theirs.readKiB,
         Ratio(ours.readKiB, theirs.readKiB), expectedKiB);
  printf("write KiB              %14.0f %14.0f %10.4f %10.0f\n", ours.writeKiB, theirs.writeKiB,
         Ratio(ours.writeKiB, theirs.writeKiB), expectedKiB);
  printf("reads                  %14.0f %14.0f %10.4f\n", ours.reads, theirs.reads,
         Ratio(ours.reads, theirs.reads));
  printf("writes                 %14.0f %14.0f %10.4f\n", ours.writes, theirs.writes,
         Ratio(ours.writes, theirs.writes));
  const bool within = std::abs(Ratio(ours.readKiB, theirs.readKiB) - 1) <= 0.05 &&
                      std::abs(Ratio(ours.writeKiB, theirs.writeKiB) - 1) <= 0.05;
  printf("rates within 5 %% of iostat: %s\n\n", within ? "yes" : "NO");
  return within ? 0 : 2;
}

// CPU time of every thread of a process so far, from the scheduler's
// nanosecond counts.
double TaskCpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream file(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (file >> ns) total += ns / 1e9;
  }
  return total;
}

// Runs the program on device with the Disk Monitor tab chosen (and started
// when start is set, on the device or on all disks) on Qt's minimal
// platform; its CPU time over kCostSeconds after a settling time, or -1.
double ProgramCpuSeconds(const std::string& device, bool start, bool allDisks,
                         const std::string& configDir) {
  std::filesystem::create_directories(configDir + "/Taliven Software");
  std::ofstream(configDir + "/Taliven Software/korvexpro.ini")
      << "[General]\nAll Disks=" << (allDisks ? 1 : 0) << "\n";
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "minimal", 1);
    setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
    freopen("/dev/null", "w", stderr);
    execl(KVX_PROGRAM, KVX_PROGRAM, "--device", device.c_str(), "/FUNCTION:DISKMONITOR",
          start ? "/START" : nullptr, nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double before = TaskCpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kCostSeconds));
  const double after = TaskCpuSeconds(pid);
  const bool alive = kill(pid, 0) == 0;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return alive ? after - before : -1;
}

int MeasureCost(const std::string& device, const std::string& dir) {
  const std::string configDir = dir + "/config";
  const double idle = ProgramCpuSeconds(device, false, false, configDir);
  const double disk = ProgramCpuSeconds(device, true, false, configDir);
  const double all = ProgramCpuSeconds(device, true, true, configDir);
  if (idle < 0 || disk < 0 || all < 0) {
    fprintf(stderr, "the program did not keep running\n");
    return 3;
  }
  printf("the program's CPU time over %d s, Disk Monitor tab (goal < 0.5 %% of one core):\n",
         kCostSeconds);
  const auto row = [](const char* what, double seconds) {
    printf("  %-28s %8.3f s  %7.3f %%\n", what, seconds, 100 * seconds / kCostSeconds);
  };
  row("not started", idle);
  row(("monitoring " + device).c_str(), disk);
  row("monitoring all disks", all);
  return std::max(disk, all) * 100 / kCostSeconds < 0.5 ? 0 : 3;
}

}  // namespace

int main() {
  kvx::bench::ScratchLoop loop;
  if (!loop.MakeDir("/tmp", "monitor")) return 1;
  const std::string image = loop.dir() + "/disk.img";
  if (Run("truncate -s " + std::to_string(kChunks * kChunkMiB + 16) + "M " + image) != 0 ||
      !loop.Attach(image)) {
    fprintf(stderr, "losetup could not attach %s (run as root)\n", image.c_str());
    return 1;
  }
  const int compared = CompareWithIostat(loop.device(), kvx::DiskStatsName(loop.device(), "/sys"));
  const int cost = MeasureCost(loop.device(), loop.dir());
  return compared != 0 ? compared : cost;
}
