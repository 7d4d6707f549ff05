// The `result` object of a benchmark's JSON report.
#pragma once

#include <QJsonObject>

#include "jobs/benchmark_result.h"

namespace kvx {

// Every sample and figure in base units (bytes, bytes per second,
// microseconds, sectors); a figure whose phase did not complete is null.
QJsonObject JsonReport(const BenchmarkResult& result);

}  // namespace kvx
