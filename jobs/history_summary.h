// What the history keeps of a report: a run's settings and summary figures,
// and the health reading a health result holds, read off the JSON document
// both programs write, so the window and korvex store the same.
#pragma once

#include <QJsonObject>

#include <optional>

#include "jobs/history_record.h"

namespace kvx {

// The run a report document describes (id 0): its test, times, program,
// settings and summary figures. Figures the run did not measure (null in
// the document) are left out.
StoredRun RunOfDocument(const QJsonObject& document);

// The reading a health result holds (the "result" of a health document):
// its temperature and the raw values of its attributes or NVMe log; none
// without SMART data.
std::optional<HealthReading> ReadingOfHealth(const QJsonObject& healthResult,
                                             HistoryClock::time_point at);

// The transfer-rate curve of a read benchmark's document; none for a write
// run or a run without samples.
std::optional<RateCurve> CurveOfDocument(const QJsonObject& document);

// Milliseconds since the epoch of an ISO 8601 UTC time as the documents
// write it; none when it is not one.
std::optional<HistoryClock::time_point> ParseIsoUtc(const QString& text);

}  // namespace kvx
