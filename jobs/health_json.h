// The `result` object of a health report (schema $defs/health_result).
#pragma once

#include <QJsonObject>

#include "jobs/health_result.h"

namespace kvx {

// smart_available, source, verdict with its reasons, power_on_hours,
// temperature_celsius, attributes[] (ATA) and nvme (the NVMe log).
QJsonObject JsonReport(const HealthResult& result);

}  // namespace kvx
