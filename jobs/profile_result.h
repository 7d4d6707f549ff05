// What the queue-depth profiles measured: for each profile (sequential or
// random blocks, a queue depth, a number of threads) and direction, the
// rate, the transfers a second and the completion latencies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvx {

enum class ProfilePattern { kSequential, kRandom };

struct ProfileShape {
  const char* name;  // "SEQ1M Q8T1"
  ProfilePattern pattern;
  uint32_t blockBytes;
  unsigned queueDepth;  // transfers in flight per thread
  unsigned threads;
};

// The profiles of the best-known desktop benchmarks: the default set and
// the set for NVMe drives.
std::span<const ProfileShape> DefaultProfiles();
std::span<const ProfileShape> NvmeProfiles();

// Percentiles of the completion latencies, in microseconds.
struct LatencyFigures {
  double p50 = 0;
  double p99 = 0;
  double p999 = 0;
  double max = 0;
};

struct ProfileFigures {
  ProfileShape shape{};
  bool write = false;
  uint64_t transfers = 0;  // completed within the measured time
  uint64_t bytes = 0;
  double seconds = 0;  // the measured time
  double bytesPerSecond = 0;
  double iops = 0;
  LatencyFigures latencyUs;
};

struct ProfileResult {
  std::string model;
  std::string target;     // the disk's path, or the test file's
  bool onFile = false;    // a test file on a mounted volume
  std::string set;        // "default" or "nvme"
  uint64_t spanBytes = 0;  // the region the profiles move over, from its start
  double secondsPerProfile = 0;
  std::vector<ProfileFigures> profiles;  // in the order measured: every read, then every write
};

}  // namespace kvx
