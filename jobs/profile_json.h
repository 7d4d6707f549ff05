// The queue-depth profiles as the `result` of a bench JSON report.
#pragma once

#include <QJsonObject>

#include "jobs/profile_result.h"

namespace kvx {

// model, target, on_file, set, span_bytes, seconds_per_profile and
// profiles[]: name, pattern, operation, block_bytes, queue_depth, threads,
// bytes_per_s, iops, latency_us {p50, p99, p999, max}, transfers, seconds.
QJsonObject JsonReport(const ProfileResult& result);

}  // namespace kvx
