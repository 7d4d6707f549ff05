#include "jobs/aam_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

namespace {

QJsonValue LevelOrNull(bool known, int level) { return known ? QJsonValue(level) : QJsonValue(); }

QJsonValue TestJson(const AamResult& result) {
  if (result.test.empty()) return QJsonValue();
  QJsonArray reads;
  for (const AccessSample& sample : result.test)
    reads.append(QJsonObject{{"lba", JsonCount(sample.lba)},
                             {"distance_sectors", JsonCount(sample.distanceSectors)},
                             {"access_us", sample.microseconds}});
  return QJsonObject{{"average_access_us", AverageAccessUs(result.test)}, {"reads", reads}};
}

QJsonValue SweepJson(const AamResult& result) {
  if (result.originalLevel == 0) return QJsonValue();
  QJsonArray levels;
  for (const AamLevelTime& level : result.sweep)
    levels.append(QJsonObject{{"level", level.level}, {"average_access_us", level.accessUs}});
  return QJsonObject{{"levels", levels},
                     {"original_level", result.originalLevel},
                     {"restored", result.restoreTaken},
                     {"refused_level", LevelOrNull(result.refusedLevel != 0, result.refusedLevel)}};
}

}  // namespace

QJsonObject JsonReport(const AamResult& result) {
  const bool levels = result.supported && result.levelsRead;
  QJsonValue set;
  if (result.levelSet) set = QJsonObject{{"level", result.levelSet}, {"taken", result.levelTaken}};
  return {{"supported", result.supported},
          {"enabled", result.enabled},
          {"current_level", LevelOrNull(levels, result.currentLevel)},
          {"recommended_level", LevelOrNull(levels, result.recommendedLevel)},
          {"level_set", set},
          {"test", TestJson(result)},
          {"sweep", SweepJson(result)}};
}

}  // namespace kvx
