// A File Benchmark run as the `result` of a JSON report.
#pragma once

#include <QJsonObject>

#include "jobs/file_bench_result.h"

namespace kvx {

// mount_point, file_size_bytes, delay_seconds, minimum_seconds and sizes[]:
// bytes, write_seconds, write_bytes_per_s, read_seconds, read_bytes_per_s
// (null where that direction was not measured).
QJsonObject JsonReport(const FileBenchResult& result);

}  // namespace kvx
