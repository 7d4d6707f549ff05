// What the AAM tab finds and measures on a drive: its acoustic management
// state and levels, a level set, the access-time test's reads and the
// sweep's average access time at each level.
#pragma once

#include <string>
#include <vector>

#include "jobs/access_time.h"

namespace kvx {

// The average access time a sweep measured at one level.
struct AamLevelTime {
  int level = 0;
  double accessUs = 0;
};

struct AamResult {
  std::string model;
  bool supported = false;   // IDENTIFY says the drive has AAM
  bool enabled = false;     // IDENTIFY word 86 bit 9, read now
  bool levelsRead = false;  // IDENTIFY word 94 answered
  int currentLevel = 0;     // its low byte
  int recommendedLevel = 0; // its high byte
  int levelSet = 0;         // the level Set (--set) sent; 0 none
  bool levelTaken = false;  // the drive took it
  std::vector<AccessSample> test;  // the last test's reads
  std::vector<AamLevelTime> sweep;
  int originalLevel = 0;      // the drive's level before the sweep, given back after it; 0 no sweep
  bool restoreTaken = false;  // the drive took it back
  int refusedLevel = 0;       // a sweep level the drive refused, which ended the sweep; 0 none
};

}  // namespace kvx
