#include "jobs/history_keeper.h"

#include "jobs/health_json.h"
#include "jobs/history_json.h"
#include "jobs/history_rules.h"
#include "jobs/history_summary.h"

namespace kvx {

bool KeptInHistory(std::string_view test) {
  return test != "list" && test != "usage" && test != "history" && test != "none";
}

KeptRun KeepRun(HistoryStore& store, const DriveIdentity& drive, QJsonObject& document) {
  KeptRun kept;
  const StoredRun run = RunOfDocument(document);
  if (const auto r = RunRegression(store.Runs(drive), run)) kept.regressions.push_back(*r);
  QJsonObject result = document.value("result").toObject();
  std::optional<HealthReading> reading;
  if (run.test == "health") reading = ReadingOfHealth(result, run.ended);
  if (reading) {
    if (const auto last = store.LastReading(drive)) {
      const std::vector<Regression> grew = ReadingRegressions(*last, *reading);
      kept.regressions.insert(kept.regressions.end(), grew.begin(), grew.end());
    }
    // A regression warns; it does not change the verdict.
    QJsonArray reasons = result.value("verdict_reasons").toArray();
    for (const Regression& r : kept.regressions) reasons.append("regression: " + RegressionMessage(r));
    result["verdict_reasons"] = reasons;
    document["result"] = result;
  }
  document["regressions"] = RegressionsJson(kept.regressions);
  kept.stored = store.StoreRun(drive, document).has_value() &&
                (!reading || store.StoreReading(drive, *reading));
  return kept;
}

std::optional<HealthReading> ReadingOf(const HealthResult& health, HistoryClock::time_point at) {
  return ReadingOfHealth(JsonReport(health), at);
}

std::vector<Regression> KeepReading(HistoryStore& store, const DriveIdentity& drive,
                                    const HealthReading& reading) {
  std::vector<Regression> grew;
  if (const auto last = store.LastReading(drive)) grew = ReadingRegressions(*last, reading);
  store.StoreReading(drive, reading);
  return grew;
}

}  // namespace kvx
