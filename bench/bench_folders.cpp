// kvx_bench_folders: the folder walk against du -s -x --apparent-size on
// the same generated tree (100,000 files in 10,000 folders), cold (page
// cache dropped before each run) and warm, in alternating order, and the
// walk's peak memory per folder. Without an argument the tree is made on
// a scratch ext4 image on a loop device (root); with one, under that
// directory. Everything made is removed at the end.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "jobs/folder_walk.h"
#include "platform/folder_reader.h"

namespace {

using kvx::bench::Quiet;
using kvx::bench::ScratchLoop;
using kvx::bench::SpreadOf;

constexpr int kTopFolders = 100;
constexpr int kSubFolders = 100;  // per top folder: 10,000 folders below them
constexpr int kFilesPerFolder = 10;
constexpr int kRounds = 3;

// A scratch ext4 image of 1 GiB mounted from a loop device; false when any
// step failed.
bool MakeVolume(ScratchLoop& volume) {
  if (!volume.MakeDir("/tmp", "folders")) return false;
  const std::string image = volume.dir() + "/disk.img";
  return Quiet("truncate -s 1G " + image) && Quiet("mkfs.ext4 -q -F -N 200000 " + image) &&
         volume.Attach(image) && volume.Mount();
}

bool MakeTree(const std::string& root) {
  std::error_code ec;
  uint64_t size = 0;
  for (int t = 0; t < kTopFolders; ++t) {
    for (int s = 0; s < kSubFolders; ++s) {
      const std::string folder = root + "/top" + std::to_string(t) + "/sub" + std::to_string(s);
      std::filesystem::create_directories(folder, ec);
      if (ec) return false;
      for (int f = 0; f < kFilesPerFolder; ++f) {
        std::ofstream(folder + "/file" + std::to_string(f)) << std::string(size++ % 4096, 'x');
      }
    }
  }
  return true;
}

bool DropCaches() {
  sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  drop.flush();
  return static_cast<bool>(drop);
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t Walk(const std::string& root, int64_t* folders = nullptr) {
  kvx::LinuxFolderReader reader;
  kvx::UsageRequest request;
  request.roots = {root};
  request.reader = &reader;
  kvx::RunFeed<kvx::UsageCounts> feed({}, {});
  const auto outcome = kvx::RunUsage(request, feed);
  if (folders) *folders = outcome.result.totals.folders;
  return outcome.result.totals.bytes;
}

void Du(const std::string& root) {
  Quiet("du -s -x --apparent-size " + root);
}

// The peak resident size (KiB) of a child that runs work.
long ChildPeakKiB(const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  ScratchLoop volume;
  std::string root;
  if (argc > 1) {
    root = std::string(argv[1]) + "/kvx-bench-folders-tree";
  } else {
    if (geteuid() != 0 || !MakeVolume(volume)) {
      fprintf(stderr, "kvx_bench_folders: a scratch volume needs root and losetup; "
                      "or name a directory to work under\n");
      return 1;
    }
    root = volume.point() + "/tree";
  }
  if (!MakeTree(root)) {
    fprintf(stderr, "kvx_bench_folders: cannot make the tree under %s\n", root.c_str());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 1;
  }
  int64_t folders = 0;
  const uint64_t bytes = Walk(root, &folders);
  const std::string du = [&] {
    FILE* p = popen(("du -s -x -b --apparent-size " + root).c_str(), "r");
    char line[4096] = {};
    if (p) {
      if (!fgets(line, sizeof line, p)) line[0] = '\0';
      pclose(p);
    }
    return std::string(line);
  }();
  printf("tree: %lld folders below the root, %llu bytes in files (du -b with folders: %s)\n",
         static_cast<long long>(folders), static_cast<unsigned long long>(bytes),
         du.substr(0, du.find('\t')).c_str());

  const bool cold = DropCaches();
  printf("%-6s %5s %10s %10s %7s\n", "cache", "round", "walk s", "du s", "ratio");
  for (const bool dropping : {true, false}) {
    if (dropping && !cold) {
      printf("cold   (skipped: /proc/sys/vm/drop_caches is not writable)\n");
      continue;
    }
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
      double walk = 0, reference = 0;
      // The order alternates so that neither always runs second.
      for (int turn = 0; turn < 2; ++turn) {
        const bool walkNow = (turn == 0) == (round % 2 == 0);
        if (dropping) DropCaches();
        const double s = Seconds([&] { walkNow ? (void)Walk(root) : Du(root); });
        (walkNow ? walk : reference) = s;
      }
      ratios.push_back(walk / reference);
      printf("%-6s %5d %10.4f %10.4f %7.2f\n", dropping ? "cold" : "warm", round + 1, walk,
             reference, walk / reference);
    }
    printf("%-6s median ratio walk/du %.2f (goal <= 1.00)\n", dropping ? "cold" : "warm",
           SpreadOf(ratios).median);
  }

  const long base = ChildPeakKiB([] {});
  const long peak = ChildPeakKiB([&] { Walk(root); });
  printf("peak memory of the walk: %ld KiB over the process's own %ld KiB, %.0f bytes per folder\n",
         peak - base, base, 1024.0 * static_cast<double>(peak - base) / static_cast<double>(folders + 1));
  std::error_code ec;
  if (argc > 1) std::filesystem::remove_all(root, ec);
  return 0;
}
