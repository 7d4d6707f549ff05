// The `result` object of an info report (schema $defs/info_result).
#pragma once

#include <QJsonObject>

#include "jobs/info_result.h"

namespace kvx {

// The identity, the features (each "supported", "not_supported" or
// "unknown"), the standard and modes, and the volumes with their space.
QJsonObject JsonReport(const InfoResult& result);

}  // namespace kvx
