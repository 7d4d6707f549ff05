// The `result` object of a health report (schema $defs/health_result).
#pragma once

#include <QJsonObject>

#include "jobs/health_result.h"
#include "jobs/self_test_engine.h"

namespace kvx {

// smart_available, source, verdict with its reasons, power_on_hours,
// temperature_celsius, attributes[] (ATA), nvme (the NVMe log), self_test
// (what the drive offers and runs now), self_test_log[] and error_log.
QJsonObject JsonReport(const HealthResult& result);
// The health of the run's end with self_test_run: the command, whether
// the test ended while watched, and its outcome.
QJsonObject JsonReport(const SelfTestRun& run);
// One self-test log entry: type, captive, status, remaining_percent,
// lifetime_hours, first_error_lba.
QJsonObject SelfTestEntryJson(const SelfTestEntry& entry);

}  // namespace kvx
