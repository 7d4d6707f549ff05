// The Disk Monitor's result as the JSON report's `result` object.
#pragma once

#include <QJsonObject>

#include "jobs/disk_monitor_result.h"

namespace kvx {

// all_disks, disks, interval_ns, the peaks and every sample: its time since
// the baseline, interval, bytes and operations and their rates, summed and
// per disk with the counters they come from.
QJsonObject JsonReport(const MonitorResult& result);

}  // namespace kvx
