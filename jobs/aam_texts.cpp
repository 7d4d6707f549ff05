#include "jobs/aam_texts.h"

#include <algorithm>

#include "jobs/access_time.h"
#include "jobs/benchmark_report.h"
#include "text/report_text.h"

namespace kvx {

namespace {

constexpr int kSweepStep = 8;
// 128 to 248 in steps, then 254.
constexpr int kSweepLevelCount = (kAamLevelMax - kAamLevelMin + kSweepStep - 1) / kSweepStep + 1;
constexpr const char* kSweepHeader = "AAM 值    平均存取时间";
constexpr const char* kOriginalLabel = "原值      ";

}  // namespace

AamView AamViewOf(bool enabled, int levels) {
  AamView view;
  const int current = levels & 0xFF;
  view.current = std::to_string(current);
  view.recommended = std::to_string(levels >> 8);
  // A level outside the offered range (a failed IDENTIFY reads 255) is
  // never sent back: Set sends what the slider shows.
  view.sliderLevel = std::clamp(current, kAamLevelMin, kAamLevelMax);
  view.usable = true;
  view.enabled = enabled;
  return view;
}

AamView AamViewWithoutAam() {
  AamView view;
  view.current = "n/a";
  view.recommended = "n/a";
  return view;
}

int AamTestPercent(int accessCount) { return accessCount * 100 / kAccessSamples; }

std::vector<int> AamSweepLevels() {
  std::vector<int> levels;
  for (int level = kAamLevelMin; level < kAamLevelMax; level += kSweepStep) levels.push_back(level);
  levels.push_back(kAamLevelMax);
  return levels;
}

int AamSweepPercent(int levelIndex, int accessCount) {
  const int total = kSweepLevelCount * kAccessSamples;
  return (levelIndex * kAccessSamples + accessCount) * 100 / total;
}

std::string AamSweepReport(const std::string& model, const std::vector<AamSweepPoint>& points,
                           int originalLevel) {
  std::string report = ReportTitle(model, "AAM");
  AppendReportLine(report, {kSweepHeader});
  for (const AamSweepPoint& point : points) {
    const std::string level = std::to_string(point.level);
    AppendReportLine(report, {level, std::string(10 - level.size(), ' '),
                              AccessTimeText(point.averageMs)});
  }
  AppendReportLine(report, {kOriginalLabel, std::to_string(originalLevel)});
  return report;
}

}  // namespace kvx
