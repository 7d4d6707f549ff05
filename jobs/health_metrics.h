// The health of a machine's disks in the Prometheus text exposition format,
// for the node exporter's textfile collector.
#pragma once

#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/health_result.h"

namespace kvx {

// One disk of a metrics run: its identity, whether its health could be read
// (when not, only korvex_scrape_ok 0 is written for it) and what was read.
struct DiskMetrics {
  DriveRecord drive;
  bool readable = false;
  HealthResult health;
};

// The text of every disk's metrics: each family with its HELP and TYPE
// once, its samples labelled with the disk's device and serial; what a disk
// does not report is left out.
std::string PrometheusMetrics(const std::vector<DiskMetrics>& disks);

}  // namespace kvx
