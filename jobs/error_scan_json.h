// The `result` object of an error scan's JSON document.
#pragma once

#include <QJsonObject>

#include "jobs/error_scan_result.h"

namespace kvx {

// quick, sector_bytes, the block counts, damaged_share (0 to 1),
// bytes_read, elapsed_us, position, failed_reads [{lba}] and blocks
// [{lba, sectors, state, read_us, sectors_read}].
QJsonObject JsonReport(const ScanResult& result);

}  // namespace kvx
