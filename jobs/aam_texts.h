// What the AAM page shows of a drive's acoustic management and of its
// access-time runs: the value texts, the slider, the progress and the
// sweep's report. Pure functions over what the drive answered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// The levels the page offers: 128 quietest, 254 fastest.
constexpr int kAamLevelMin = 128;
constexpr int kAamLevelMax = 254;

struct AamView {
  std::string current;      // "当前值："
  std::string recommended;  // "缺省值："
  int sliderLevel = kAamLevelMax;  // where the slider goes: the level Set sends, "新值"
  bool usable = false;   // Set, the slider and the sweep can be used
  bool enabled = false;  // the "打开" box
};

// The view of a drive that has AAM: enabled is word 86 bit 9, levels the
// IDENTIFY word 94 (-1 when IDENTIFY failed).
AamView AamViewOf(bool enabled, int levels);
// The view of a drive without AAM: nothing to read, nothing to set.
AamView AamViewWithoutAam();

// The progress bar's position after accessCount of the 800 reads.
int AamTestPercent(int accessCount);

// One measured level of a sweep.
struct AamSweepPoint {
  int level = 0;
  double averageMs = 0;
};

// 128 to 254 in steps of 8; the last step lands on 254.
std::vector<int> AamSweepLevels();
// The progress bar's position at read accessCount of level index levelIndex.
int AamSweepPercent(int levelIndex, int accessCount);
// The sweep's report: the title, one line per measured level and the
// drive's level before the sweep, which it was given back.
std::string AamSweepReport(const std::string& model, const std::vector<AamSweepPoint>& points,
                           int originalLevel);

}  // namespace kvx
