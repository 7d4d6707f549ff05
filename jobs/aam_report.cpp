#include "jobs/aam_report.h"

#include "jobs/benchmark_report.h"
#include "text/report_text.h"

namespace kvx {

namespace {

constexpr double kUsPerMs = 1000.0;

std::string AccessText(double us) { return AccessTimeText(us / kUsPerMs); }

}  // namespace

AamView AamViewFor(const AamResult& result) {
  if (!result.supported) return AamViewWithoutAam();
  const int levels = result.levelsRead ? result.recommendedLevel << 8 | result.currentLevel : -1;
  return AamViewOf(result.enabled, levels);
}

std::vector<AamSweepPoint> SweepPointsOf(const AamResult& result) {
  std::vector<AamSweepPoint> points;
  for (const AamLevelTime& level : result.sweep)
    points.push_back({level.level, level.accessUs / kUsPerMs});
  return points;
}

std::string TextReport(const AamResult& result) {
  if (result.sweep.empty()) return {};
  return AamSweepReport(result.model, SweepPointsOf(result), result.originalLevel);
}

std::string AamStateText(const AamResult& result) {
  const AamView view = AamViewFor(result);
  std::string text;
  AppendReportLine(text, {"AAM: ", !result.supported ? "not supported"
                                   : result.enabled  ? "supported, on"
                                                     : "supported, off"});
  AppendReportLine(text, {"Current level: ", view.current});
  AppendReportLine(text, {"Recommended level: ", view.recommended});
  if (result.levelSet)
    AppendReportLine(text, {"Level set: ", std::to_string(result.levelSet),
                            result.levelTaken ? "" : " (refused)"});
  if (!result.test.empty())
    AppendReportLine(text, {"Average access time: ", AccessText(AverageAccessUs(result.test))});
  return text;
}

}  // namespace kvx
