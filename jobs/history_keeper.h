// Keeping a finished run and a health reading in the history, with what
// looks worse than before put where the user sees it.
#pragma once

#include <QJsonObject>

#include <string_view>
#include <vector>

#include "jobs/health_result.h"
#include "jobs/history_record.h"
#include "jobs/history_store.h"

namespace kvx {

// Keeps a completed run's document. Before, what regressed against the
// drive's earlier runs and readings is added to the document: a
// "regressions" array, and for a health run its verdict's reasons. A health
// run's reading is kept too. The regressions found; false in stored (and
// why in the store's LastError) when the database refused.
// Whether runs of the test are kept: the measurements of a disk are, a
// listing of folders or of the history itself is not.
bool KeptInHistory(std::string_view test);

struct KeptRun {
  std::vector<Regression> regressions;
  bool stored = false;
};
KeptRun KeepRun(HistoryStore& store, const DriveIdentity& drive, QJsonObject& document);

// The reading a health result holds, taken at; none without SMART data.
std::optional<HealthReading> ReadingOf(const HealthResult& health, HistoryClock::time_point at);

// Keeps a reading of the periodic refresh; what grew since the last one.
std::vector<Regression> KeepReading(HistoryStore& store, const DriveIdentity& drive,
                                    const HealthReading& reading);

}  // namespace kvx
