// The history of a drive as korvex history prints it and as the window's
// unattended run writes it, and its CSV export.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <string>

#include "jobs/history_record.h"

namespace kvx {

// A regression as the JSON names it ("reallocated_grew", ...).
const char* RegressionName(RegressionKind kind);
// What it means in one English sentence, with its figures.
QString RegressionMessage(const Regression& regression);
// The regressions as the report's "regressions" array.
QJsonArray RegressionsJson(const std::vector<Regression>& regressions);

// The "result" of a history document: drive, runs[] (test, started, ended,
// program, version, settings, summary), readings[] and regressions[].
QJsonObject HistoryJson(const DriveHistory& history);

// One line per run and per reading, comma-separated, with a header line.
std::string HistoryCsv(const std::vector<DriveHistory>& histories);

}  // namespace kvx
