#include "jobs/history_json.h"

#include <QJsonDocument>

#include "jobs/report_json.h"

namespace kvx {

namespace {

QJsonObject SummaryJson(const std::map<std::string, double>& summary) {
  QJsonObject object;
  for (const auto& [name, value] : summary) object[QString::fromStdString(name)] = value;
  return object;
}

// The figures of a reading the regressions look at, by name.
QJsonObject ReadingJson(const HealthReading& reading) {
  QJsonObject values;
  const std::pair<int, const char*> shown[] = {
      {kAttrReallocated, "reallocated_sectors"}, {kAttrPending, "pending_sectors"},
      {kAttrUncorrectable, "uncorrectable_sectors"}, {kNvmePercentageUsed, "percentage_used"},
      {kNvmeMediaErrors, "media_errors"},
  };
  for (const auto& [key, name] : shown)
    if (const auto it = reading.values.find(key); it != reading.values.end())
      values[name] = static_cast<qint64>(it->second);
  return QJsonObject{
      {"at", IsoUtc(reading.at)},
      {"temperature_celsius",
       reading.temperatureCelsius ? QJsonValue(*reading.temperatureCelsius) : QJsonValue()},
      {"values", values},
  };
}

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Number(double value) {
  return QString::number(value, 'g', 17).toStdString();
}

}  // namespace

const char* RegressionName(RegressionKind kind) {
  switch (kind) {
    case RegressionKind::kReallocatedGrew: return "reallocated_grew";
    case RegressionKind::kPendingGrew: return "pending_grew";
    case RegressionKind::kUncorrectableGrew: return "uncorrectable_grew";
    case RegressionKind::kPercentageUsedJump: return "percentage_used_jump";
    case RegressionKind::kSlowerBenchmark: return "slower_benchmark";
    case RegressionKind::kMoreDamagedBlocks: return "more_damaged_blocks";
  }
  return "";
}

QString RegressionMessage(const Regression& r) {
  const auto count = [](double v) { return QString::number(static_cast<qint64>(v)); };
  switch (r.kind) {
    case RegressionKind::kReallocatedGrew:
      return QStringLiteral("reallocated sectors grew from %1 to %2").arg(count(r.previous), count(r.current));
    case RegressionKind::kPendingGrew:
      return QStringLiteral("pending sectors grew from %1 to %2").arg(count(r.previous), count(r.current));
    case RegressionKind::kUncorrectableGrew:
      return QStringLiteral("uncorrectable errors grew from %1 to %2").arg(count(r.previous), count(r.current));
    case RegressionKind::kPercentageUsedJump:
      return QStringLiteral("percentage used jumped from %1 to %2").arg(count(r.previous), count(r.current));
    case RegressionKind::kSlowerBenchmark:
      return QStringLiteral("average %1 MB/s is below 80 % of the median %2 MB/s of earlier runs")
          .arg(r.current / 1e6, 0, 'f', 1)
          .arg(r.previous / 1e6, 0, 'f', 1);
    case RegressionKind::kMoreDamagedBlocks:
      return QStringLiteral("%1 damaged blocks, the last scan found %2").arg(count(r.current), count(r.previous));
  }
  return {};
}

QJsonArray RegressionsJson(const std::vector<Regression>& regressions) {
  QJsonArray array;
  for (const Regression& r : regressions) {
    array.append(QJsonObject{
        {"kind", RegressionName(r.kind)},
        {"previous", r.previous},
        {"current", r.current},
        {"since", IsoUtc(r.since)},
        {"at", IsoUtc(r.at)},
        {"message", RegressionMessage(r)},
    });
  }
  return array;
}

QJsonObject HistoryJson(const DriveHistory& history) {
  QJsonArray runs;
  for (const StoredRun& run : history.runs) {
    runs.append(QJsonObject{
        {"id", static_cast<qint64>(run.id)},
        {"test", QString::fromStdString(run.test)},
        {"started", IsoUtc(run.started)},
        {"ended", IsoUtc(run.ended)},
        {"program", JsonText(run.program)},
        {"version", JsonText(run.version)},
        {"settings", JsonText(run.settings)},
        {"summary", SummaryJson(run.summary)},
    });
  }
  QJsonArray readings;
  for (const HealthReading& reading : history.readings) readings.append(ReadingJson(reading));
  return QJsonObject{
      {"drive", QJsonObject{{"key", JsonText(history.drive.key)},
                            {"kind", DriveKeyKindName(history.drive.kind)},
                            {"model", JsonText(history.drive.model)},
                            {"serial", JsonText(history.drive.serial)},
                            {"path", JsonText(history.drive.path)}}},
      {"runs", runs},
      {"readings", readings},
      {"regressions", RegressionsJson(history.regressions)},
  };
}

std::string HistoryCsv(const std::vector<DriveHistory>& histories) {
  std::string csv = "drive,kind,time,test,settings,figure,value\n";
  for (const DriveHistory& h : histories) {
    const std::string drive = Field(h.drive.key) + "," + DriveKeyKindName(h.drive.kind) + ",";
    for (const StoredRun& run : h.runs)
      for (const auto& [name, value] : run.summary)
        csv += drive + IsoUtc(run.ended).toStdString() + "," + Field(run.test) + "," + Field(run.settings) +
               "," + name + "," + Number(value) + "\n";
    for (const HealthReading& reading : h.readings) {
      const std::string at = IsoUtc(reading.at).toStdString();
      if (reading.temperatureCelsius)
        csv += drive + at + ",reading,,temperature_celsius," + std::to_string(*reading.temperatureCelsius) + "\n";
      for (const auto& [key, value] : reading.values)
        csv += drive + at + ",reading,,value_" + std::to_string(key) + "," + std::to_string(value) + "\n";
    }
  }
  return csv;
}

}  // namespace kvx
