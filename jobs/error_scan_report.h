// The Error Scan page's texts: its four values, the rows of failed reads,
// the legend's block size, the refusal of a disk it cannot scan, and its
// text report, built from a scan's result through the same texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_record.h"
#include "jobs/error_scan_result.h"
#include "jobs/surface_common.h"  // ElapsedText and SectorMiB
#include "platform/wording.h"

namespace kvx {

// The four values as the page shows them; "-" before the first block.
struct ErrorScanTexts {
  std::string position = "-";
  std::string speed = "-";
  std::string elapsed = "-";
  std::string damagedShare = "-";
};

// One row of the list of failed reads.
struct FailedReadRow {
  std::string number;    // "%d", from 1
  std::string position;  // FailedReadText
};

// "%d MB" of the position reached.
std::string ScanPositionText(uint64_t sector, uint32_t bytesPerSector);
// "%.1f MB/秒" of a speed in KB/s; "n/a" in quick mode.
std::string ScanSpeedText(int32_t kbps, bool quick, Wording wording = SourceWording);
// "%.1f %" of the failed reads against the blocks.
std::string DamagedShareText(int32_t damagedCount, int32_t blockCount);
// "错误在： %d MB (LBA %d)" of a failed read's first sector.
std::string FailedReadText(uint64_t sector, uint32_t bytesPerSector, Wording wording = SourceWording);
// " = %d KB" of one map cell, or " = %d MB" from 10,000 KB on.
std::string BlockSizeCaption(uint64_t nominalSectors, uint32_t bytesPerSector);

// Why disk cannot be scanned (none, no sectors, not open); empty when it can.
std::string ErrorScanRefusal(const DriveRecord* disk, Wording wording = SourceWording);

// The report: a title naming the disk, the position, damaged share and
// elapsed time, then one line per failed read; every line ends in CR LF.
std::string ErrorScanReport(const std::string& model, const ErrorScanTexts& texts,
                            const std::vector<FailedReadRow>& rows);

// The four values of a result: those of its last finished block, the
// dashes before the first; in that wording.
ErrorScanTexts ScanTexts(const ScanResult& result, Wording wording = SourceWording);
// The list's row of failed read k (from 0), numbered from 1.
FailedReadRow FailedReadRowAt(const ScanResult& result, size_t k, Wording wording = SourceWording);
// The list's row of each failed read.
std::vector<FailedReadRow> FailedReadRows(const ScanResult& result);
// ErrorScanReport of the result's model, values and rows.
std::string TextReport(const ScanResult& result);

}  // namespace kvx
