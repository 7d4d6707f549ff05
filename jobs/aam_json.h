// The AAM tab's result as the JSON report's `result` object.
#pragma once

#include <QJsonObject>

#include "jobs/aam_result.h"

namespace kvx {

// supported, enabled, current_level and recommended_level (null when
// IDENTIFY gave none), level_set (null without one), test (null without
// one: its reads and average in microseconds) and sweep (null without one:
// each level's average access time, the level given back).
QJsonObject JsonReport(const AamResult& result);

}  // namespace kvx
