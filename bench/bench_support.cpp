#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

extern char** environ;

namespace kvx::bench {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  if (pclose(pipe) != 0) out.clear();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool Quiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {values.front(), median, values.back()};
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

Timing TimeProgram(const std::vector<std::string>& args, const std::string& outPath) {
  using Clock = std::chrono::steady_clock;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!outPath.empty())
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  Timing timing;
  if (spawned != 0) return timing;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return timing;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) timing = {seconds, CpuSeconds(usage)};
  return timing;
}

ScratchLoop::~ScratchLoop() {
  if (mounted_) Quiet("umount " + point_);
  if (!device_.empty()) Quiet("losetup --detach " + device_);
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool ScratchLoop::MakeDir(const std::string& parent, const std::string& name) {
  std::string pattern = parent + "/kvx-bench-" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  dir_ = pattern;
  return true;
}

bool ScratchLoop::Attach(const std::string& image, const std::string& options) {
  device_ = Output("losetup --find --show " + (options.empty() ? "" : options + " ") + image +
                   " 2>/dev/null");
  return !device_.empty();
}

bool ScratchLoop::Mount() {
  point_ = dir_ + "/mnt";
  std::error_code ec;
  std::filesystem::create_directory(point_, ec);
  mounted_ = !ec && Quiet("mount " + device_ + " " + point_);
  return mounted_;
}

}  // namespace kvx::bench
